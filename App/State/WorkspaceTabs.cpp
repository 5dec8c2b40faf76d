/*
 * Keeps the ordered list of open chats, the active id and the current task, and tells listeners of
 * changes through signals. The tab list is replaced whole: a method edits a copy and hands it to
 * `setTabs`, so listeners see the finished order. A user's choice goes through `setActiveId`,
 * other choices straight to `assignActive`, which also informs the notifier. Nothing is written
 * here; `saveWanted` asks the owner to save. Controllers are started in `add` and stopped in
 * `close`, `closeAll` or the destructor.
 */
#include "App/State/WorkspaceTabs.h"

#include "App/State/Notifier.h"
#include "ZuvexCore/Live/RelayStore.h"
#include "ZuvexCore/Live/SessionController.h"

#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace zuvex {

WorkspaceTabs::WorkspaceTabs(RelayStore* store, Notifier* notifier, QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_notifier(notifier)
{
    if (!m_notifier)
        return;
    m_notifier->setRouterWorkspace([this](const QString& sessionId) -> std::optional<QString> {
        if (const Tab* open = tab(sessionId))
            return open->projectId;
        return std::nullopt;
    });
}

// The notifier outlives this object and its router lambda holds `this`, so the lambda is taken
// back first.
WorkspaceTabs::~WorkspaceTabs()
{
    if (m_notifier)
        m_notifier->setRouterWorkspace({});
    for (const Tab& tab : std::as_const(m_tabs))
        tab.controller->stop();
}

qsizetype WorkspaceTabs::indexOf(const QString& id) const
{
    for (qsizetype i = 0; i < m_tabs.size(); ++i)
        if (m_tabs[i].id == id)
            return i;
    return -1;
}

// The pointer leads into `m_tabs` and is good only until the list next changes; do not keep it
// across a call that may do that.
const WorkspaceTabs::Tab* WorkspaceTabs::tab(const QString& id) const
{
    const qsizetype i = indexOf(id);
    return i < 0 ? nullptr : &m_tabs[i];
}

void WorkspaceTabs::setTabs(QList<Tab> tabs)
{
    m_tabs = std::move(tabs);
    Q_EMIT tabsChanged();
}

void WorkspaceTabs::setRestoring(bool value)
{
    const bool was = restoring();
    // A counter, since spans overlap: 0 to 1 signals, 1 to 2 and back to 1 stay silent, 1 to 0
    // signals. Each true needs exactly one matching false.
    m_restoring += value ? 1 : -1;
    if (was != restoring())
        Q_EMIT restoringChanged();
}

void WorkspaceTabs::setActiveId(std::optional<QString> id)
{
    // Goes out while `m_activeId` still holds the old tab.
    Q_EMIT activeChosen();
    assignActive(std::move(id));
}

void WorkspaceTabs::assignActive(std::optional<QString> id)
{
    // Compared before the move below empties `id`.
    const bool changed = m_activeId != id;
    m_activeId = std::move(id);
    if (m_notifier)
        m_notifier->setVisibleSessionId(m_activeId);
    if (changed)
        Q_EMIT activeIdChanged();
    Q_EMIT saveWanted();
}

void WorkspaceTabs::setTask(std::optional<TaskRef> task)
{
    m_task = std::move(task);
    Q_EMIT taskChanged();
}

bool WorkspaceTabs::add(const RelaySession& session, const QString& projectName, std::optional<QString> title,
                        std::optional<qsizetype> at)
{
    std::shared_ptr<SessionController> controller = m_store->makeController(session);
    if (!controller)
        return false;
    // The callbacks hold this guarded pointer instead of `this`, so a controller kept alive
    // elsewhere can still call them after the tabs or the notifier are gone.
    const QPointer<Notifier> notifier = m_notifier;
    controller->setOnFinish([notifier](const SessionController::Finish& finish) {
        if (notifier)
            notifier->notifyFinished(finish);
    });
    controller->setOnAttention([notifier](const SessionController::Attention& attention) {
        if (notifier)
            notifier->notifyAttention(attention);
    });
    // A request that leaves the chat's pending ones is settled: its notification goes.
    SessionFeed* feed = controller->feed();
    auto settle = [notifier, feed, id = session.id] {
        if (!notifier)
            return;
        // The full set is rebuilt from permissions and question at each change, so `settle` gets
        // what is still pending, not what went away.
        QSet<QString> pending;
        for (const PendingPermission& p : feed->pendingPermissions())
            pending.insert(p.requestId);
        if (feed->pendingQuestion())
            pending.insert(feed->pendingQuestion()->requestId);
        notifier->settle(id, pending);
    };
    connect(feed, &SessionFeed::pendingPermissionsChanged, this, settle);
    connect(feed, &SessionFeed::pendingQuestionChanged, this, settle);
    // Started after the callbacks and connections are in place, so nothing it reports early is
    // missed.
    controller->start();

    QList<Tab> tabs = m_tabs;
    // With three tabs open, `at` 7 becomes 3 (last), -1 becomes 0, and none means 3.
    tabs.insert(std::clamp<qsizetype>(at.value_or(tabs.size()), 0, tabs.size()),
                Tab{session.id, std::move(controller), session.projectId, projectName,
                    title && !title->isEmpty() ? *title : u"Разговор"_s});
    setTabs(std::move(tabs));
    return true;
}

void WorkspaceTabs::clearTaskUnlessShowing(const QString& id)
{
    if (m_task && !m_task->task.chats.contains(id))
        setTask(std::nullopt);
}

void WorkspaceTabs::close(const QString& tabId)
{
    const qsizetype index = indexOf(tabId);
    if (index < 0)
        return;
    QList<Tab> tabs = m_tabs;
    // This copy keeps the controller alive until the method returns, past the signals sent below.
    const Tab closed = tabs.takeAt(index);
    closed.controller->stop();
    setTabs(std::move(tabs));
    if (m_activeId == tabId) {
        std::optional<QString> next;
        if (!m_tabs.isEmpty())
            next = m_tabs[std::min(index, m_tabs.size() - 1)].id;
        // The right neighbour takes over, or the new last tab: of A, B, C, closing B (index 1)
        // picks C, closing C (index 2) picks B. With no tab left the active id becomes none.
        setActiveId(std::move(next));
    }
    clearTaskUnlessShowing(m_activeId.value_or(QString()));
    Q_EMIT saveWanted();
}

void WorkspaceTabs::select(const QString& tabId)
{
    setActiveId(tabId);
    clearTaskUnlessShowing(tabId);
}

void WorkspaceTabs::switchTab(int offset)
{
    if (m_tabs.isEmpty())
        return;
    const qsizetype count = m_tabs.size();
    // With no active tab, or one that is not in the list, counting starts from the first.
    const qsizetype current = m_activeId ? std::max<qsizetype>(indexOf(*m_activeId), 0) : 0;
    // The offset may exceed the count; the remainder keeps it in range either way.
    const qsizetype next = ((current + offset) % count + count) % count;
    select(m_tabs[next].id);
}

void WorkspaceTabs::selectTab(qsizetype index)
{
    if (index >= 0 && index < m_tabs.size())
        select(m_tabs[index].id);
}

void WorkspaceTabs::moveTab(const QString& draggedId, const QString& targetId, bool after)
{
    if (draggedId == targetId)
        return;
    const qsizetype from = indexOf(draggedId);
    if (from < 0 || indexOf(targetId) < 0)
        return;
    QList<Tab> tabs = m_tabs;
    Tab dragged = tabs.takeAt(from);
    qsizetype to = 0;
    // Ends without a bounds check because the target was found above and is not the tab taken out.
    // The search runs on the shortened list: moving A after C in A, B, C, D finds C at 1 in B, C,
    // D and inserts at 2, giving B, C, A, D.
    while (tabs[to].id != targetId)
        ++to;
    to = std::min(to + (after ? 1 : 0), tabs.size());
    tabs.insert(to, std::move(dragged));
    setTabs(std::move(tabs));
    Q_EMIT saveWanted();
}

void WorkspaceTabs::renameTab(const QString& id, const QString& title)
{
    // Without this check an unknown id would still signal a change and a save.
    if (isOpen(id))
        renameTabs({{id, title}});
}

void WorkspaceTabs::renameTabs(const QHash<QString, QString>& titles)
{
    if (titles.isEmpty())
        return;
    QList<Tab> tabs = m_tabs;
    for (Tab& tab : tabs) {
        const auto title = titles.constFind(tab.id);
        if (title != titles.cend())
            tab.title = *title;
    }
    setTabs(std::move(tabs));
    Q_EMIT saveWanted();
}

void WorkspaceTabs::closeAll()
{
    // The copy keeps the controllers alive until after `tabsChanged` and the loop steady if `stop`
    // leads back here. No save is asked for.
    const QList<Tab> tabs = m_tabs;
    for (const Tab& tab : tabs)
        tab.controller->stop();
    setTabs({});
}

} // namespace zuvex
