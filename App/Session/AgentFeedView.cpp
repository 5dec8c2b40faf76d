/*
 * Hosts one sub-agent's feed page: a FeedView that fills the widget, fed by an AgentFeedModel over
 * the controller's feed. Colours, accent and text scale reach the rows through restyle(), which
 * hands the model a new look when the palette, the owner's name or one of two preferences changes.
 * A nested agent's card that is activated comes out as open() with its row id.
 */
#include "App/Session/AgentFeedView.h"

#include "App/Kit/FeedView.h"
#include "App/Platform/Preferences.h"
#include "App/Session/AgentFeedModel.h"
#include "App/Session/SessionFeedModel.h"
#include "ZuvexCore/Live/SessionController.h"

#include <QEvent>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace zuvex {

AgentFeedView::AgentFeedView(SessionController* controller, QString agentId, Preferences* preferences,
                             QWidget* parent)
    : QWidget(parent), m_view(new FeedView(this)), m_model(new AgentFeedModel(controller->feed(), std::move(agentId), this)),
      m_preferences(preferences), m_owner(OwnerNameKey::defaultValue())
{
    setObjectName(u"agentFeed"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    m_view->setContentMargins(QMargins(20, 20, 20, 20));
    m_view->setRowSpacing(12);
    // Runs before setModel(), so the view's first rows already have the stored look instead of a
    // default one.
    restyle();
    m_model->rows()->followStream(controller);
    m_view->setModel(m_model);
    connect(m_view, &FeedView::rowActivated, this, [this](const QString& rowId, const QString& name) {
        if (name == "open"_L1)
            Q_EMIT open(rowId);
    });
    if (preferences) {
        connect(preferences, &Preferences::changed, this, [this](const QString& key) {
            if (key == "zuvex.accent"_L1 || key == "zuvex.textScale"_L1)
                restyle();
        });
    }
}

AgentFeedView::~AgentFeedView() = default;

const QString& AgentFeedView::agentId() const
{
    return m_model->agentId();
}

void AgentFeedView::setOwnerName(const QString& name)
{
    // A new look resets the whole model, so an unchanged name must not cause one.
    if (m_owner == name)
        return;
    m_owner = name;
    restyle();
}

void AgentFeedView::restyle()
{
    m_model->setLook(FeedLook::stored(palette(), m_preferences, m_owner));
}

void AgentFeedView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        restyle();
}

} // namespace zuvex
