/*
 * Joins a scrolling view, a row model and a floating to-end button into one widget. The session
 * feed drives the model, the model fills the view, and the view's follow state decides whether the
 * button shows. There is no layout: placeButton sizes the view and positions the button. Colours,
 * text scale and the owner's name reach the rows through restyle, which rebuilds the whole look.
 */
#include "App/Session/ChatFeed.h"

#include "App/Kit/FeedView.h"
#include "App/Platform/Preferences.h"
#include "App/Session/FeedExtraRows.h"
#include "App/Session/SessionFeedModel.h"
#include "App/Session/ToEndButton.h"

#include <QEvent>
#include <QResizeEvent>

using namespace Qt::StringLiterals;

namespace zuvex {

ChatFeed::ChatFeed(SessionFeed* feed, Preferences* preferences, std::optional<QString> parentId, QWidget* parent,
                   Clock* clock)
    : QWidget(parent), m_view(new FeedView(this)),
      m_model(new SessionFeedModel(feed, std::move(parentId), clock, this)),
      m_toEnd(new ToEndButton(this)), m_preferences(preferences), m_owner(OwnerNameKey::defaultValue())
{
    setObjectName(u"chatFeed"_s);
    // The look is set before the view gets the model, so the first rows are drawn with it.
    restyle();
    m_view->setModel(m_model);
    m_toEnd->hide();
    connect(m_view, &FeedView::followingChanged, this, [this] { placeButton(); });
    connect(m_toEnd, &QAbstractButton::clicked, this, &ChatFeed::jump);
    // Row actions arrive by name: one is passed on with the row's id as the agent id, the other is
    // handled by the model here.
    connect(m_view, &FeedView::rowActivated, this, [this](const QString& rowId, const QString& name) {
        if (name == "open"_L1)
            Q_EMIT openAgent(rowId);
        else if (name == FeedExtraRows::earlierAction)
            m_model->showEarlier();
    });
    if (preferences) {
        connect(preferences, &Preferences::changed, this, [this](const QString& key) {
            if (key == "zuvex.accent"_L1 || key == "zuvex.textScale"_L1)
                restyle();
        });
    }
}

ChatFeed::~ChatFeed() = default;

void ChatFeed::setActive(bool active)
{
    m_active = active;
    placeButton();
}

void ChatFeed::setOwnerName(const QString& name)
{
    if (m_owner == name)
        return;
    m_owner = name;
    restyle();
}

void ChatFeed::jump()
{
    m_view->jumpToEnd();
}

void ChatFeed::restyle()
{
    m_model->setLook(FeedLook::stored(palette(), m_preferences, m_owner));
}

void ChatFeed::placeButton()
{
    m_view->setGeometry(rect());
    const QSize size = m_toEnd->size();
    // The circle sits 20 points from the trailing edge and 12 from the bottom; the button's own
    // margin holds its shadow.
    const int margin = (size.width() - 34) / 2;
    // For a button 50 wide the margin is 8; in a feed 400 wide it moves to x 338, so the circle
    // spans 346 to 380, 20 short of the edge.
    m_toEnd->move(width() - 20 - 34 - margin, height() - 12 - 34 - margin);
    m_toEnd->reveal(m_active && !m_view->following(), m_active && isVisible());
    m_toEnd->raise();
}

void ChatFeed::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeButton();
}

void ChatFeed::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        restyle();
}

} // namespace zuvex
