/*
 * Shows a stack of pages in step with a path of agent ids: page 0 is the map, and page i is the
 * feed of id i - 1. A click in the map or in a feed page comes in through push, which adds a page
 * and an id; back takes one of each away. Both end in syncBar, which derives the title and the
 * back button from the path, so the path has to be up to date before it runs.
 */
#include "App/Session/AgentsSheet.h"

#include "App/Kit/Divider.h"
#include "App/Kit/KitLabel.h"
#include "App/Kit/Symbols.h"
#include "App/Kit/Theme.h"
#include "App/Kit/ZuvexButton.h"
#include "App/Platform/Preferences.h"
#include "App/Session/AgentFeedView.h"
#include "App/Session/AgentMapView.h"
#include "ZuvexCore/Live/SessionController.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace zuvex {

// The controller must be alive here, since its feed is connected to directly; later uses go
// through the guarded pointer. The map takes the stack as its parent, so m_pages must stay
// declared before m_map.
AgentsSheet::AgentsSheet(SessionController* controller, QStringList path, Preferences* preferences, QWidget* parent)
    : QDialog(parent), m_controller(controller), m_preferences(preferences), m_route(AgentsRoute::make(path)),
      m_owner(OwnerNameKey::defaultValue()), m_back(new QToolButton(this)),
      m_title(new KitLabel(QString(), Theme::font(Theme::bodySize, QFont::DemiBold), KitLabel::Ink::primary, this)),
      m_done(new ZuvexButton(ZuvexButton::Kind::primary, u"Готово"_s, this)), m_pages(new QStackedWidget(this)),
      m_map(new AgentMapView(controller, m_pages))
{
    setObjectName(u"agentsSheet"_s);
    setWindowModality(Qt::WindowModal);
    setMinimumSize(680, 560);
    resize(760, 680);

    m_back->setObjectName(u"agentsBack"_s);
    m_back->setText(symbolGlyph(u"chevron.left"));
    m_back->setFont(symbolFont(20));
    m_back->setAutoRaise(true);
    m_back->setCursor(Qt::PointingHandCursor);
    m_back->setToolTip(u"Назад"_s);
    m_back->setAccessibleName(u"Назад"_s);
    m_title->setObjectName(u"agentsTitle"_s);
    m_title->setMaxLines(1);
    m_done->setObjectName(u"agentsDone"_s);
    m_done->setDefault(true);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(12, 10, 16, 10);
    bar->setSpacing(8);
    bar->addWidget(m_back);
    bar->addWidget(m_title, 1);
    bar->addWidget(m_done);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(bar);
    layout->addWidget(new Divider(Qt::Horizontal, 0, this));
    layout->addWidget(m_pages, 1);

    // The map must be added first: setOwnerName and back count on it sitting at index 0.
    m_pages->addWidget(m_map);
    connect(m_map, &AgentMapView::open, this, &AgentsSheet::push);
    connect(m_back, &QToolButton::clicked, this, &AgentsSheet::back);
    connect(new QShortcut(QKeySequence::Back, this), &QShortcut::activated, this, &AgentsSheet::back);
    connect(m_done, &QPushButton::clicked, this, &QDialog::accept);
    // A run's title can come after its page was opened.
    for (auto signal : {&SessionFeed::agentsAppended, &SessionFeed::agentsReplaced, &SessionFeed::agentsRemoved})
        connect(controller->feed(), signal, this, &AgentsSheet::syncBar);
    // Nothing is left to show once the chat's controller is gone.
    connect(controller, &QObject::destroyed, this, &QDialog::reject);

    // Walks the ids before they are moved into m_path; the last page added stays on top.
    for (const QString& id : path)
        addPage(id);
    m_path = AgentsPath(std::move(path));
    syncBar();
}

AgentsSheet::~AgentsSheet() = default;

AgentsSheet* AgentsSheet::present(QPointer<AgentsSheet>& current, SessionController* controller, AgentsRoute route,
                                  Preferences* preferences, QWidget* over)
{
    // A sheet made here carries WA_DeleteOnClose, so rejecting it also gets it deleted, and
    // `current` is free to take the new one.
    if (current)
        current->reject();
    auto* sheet = new AgentsSheet(controller, route.path, preferences, over);
    // Replaces the route the constructor made, so route() carries the id of the request and not a
    // fresh one.
    sheet->m_route = std::move(route);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    current = sheet;
    sheet->open();
    return sheet;
}

QString AgentsSheet::title() const
{
    if (m_path.atMap() || !m_controller)
        return agentsPageTitle(std::nullopt, m_path.atMap());
    // Looked up at each call, so a title that arrives late is found once syncBar runs again.
    return agentsPageTitle(m_controller->agent(m_path.ids().last()));
}

AgentFeedView* AgentsSheet::feedPage() const
{
    return qobject_cast<AgentFeedView*>(m_pages->currentWidget());
}

void AgentsSheet::addPage(const QString& agentId)
{
    auto* page = new AgentFeedView(m_controller, agentId, m_preferences, m_pages);
    page->setOwnerName(m_owner);
    connect(page, &AgentFeedView::open, this, &AgentsSheet::push);
    m_pages->addWidget(page);
    m_pages->setCurrentWidget(page);
}

void AgentsSheet::push(const QString& agentId)
{
    if (!m_controller)
        return;
    addPage(agentId);
    m_path.push(agentId);
    syncBar();
}

bool AgentsSheet::back()
{
    // With an empty path only the map is left, and it must not be removed.
    if (!m_path.back())
        return false;
    // For a path of a and b the stack holds 3 pages: index 2 goes and index 1, the feed of a,
    // comes up.
    QWidget* top = m_pages->widget(m_pages->count() - 1);
    m_pages->removeWidget(top);
    top->hide();
    // Later: the press that asked for it may come from inside the page.
    top->deleteLater();
    m_pages->setCurrentIndex(m_pages->count() - 1);
    syncBar();
    return true;
}

void AgentsSheet::setOwnerName(const QString& name)
{
    // Kept for the pages opened later; addPage hands it on.
    m_owner = name;
    for (int i = 1; i < m_pages->count(); ++i)
        if (auto* page = qobject_cast<AgentFeedView*>(m_pages->widget(i)))
            page->setOwnerName(name);
}

void AgentsSheet::syncBar()
{
    const QString text = title();
    m_title->setText(text);
    setWindowTitle(text);
    m_back->setVisible(!m_path.atMap());
}

} // namespace zuvex
