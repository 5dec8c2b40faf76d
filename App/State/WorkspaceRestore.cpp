// The workspace's saved tabs: saving them, reopening them once per sign-in, and retrying the ones
// the console could not be asked for.
#include "App/State/Workspace.h"

#include "App/Platform/Preferences.h"
#include "ZuvexCore/Live/SessionController.h"
#include "ZuvexCore/Support/Json.h"
#include "ZuvexCore/Support/Logging.h"

#include <QPointer>
#include <QScopeGuard>

#include <coroutine>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace zuvex {

QList<Workspace::Saved> Workspace::savedList() const
{
    QList<Saved> list;
    for (const Tab& tab : m_tabs)
        list.append(Saved{tab.id, tab.title});
    QList<Unreached> waiting = m_restore->unreached;
    std::stable_sort(waiting.begin(), waiting.end(),
                     [](const Unreached& a, const Unreached& b) { return a.position < b.position; });
    for (const Unreached& entry : waiting)
        if (indexOf(entry.saved.id) < 0)
            list.insert(std::min(entry.position, list.size()), entry.saved);
    return list;
}

void Workspace::save()
{
    if (!m_restore->done)
        return;
    const QList<Saved> list = savedList();
    try {
        m_preferences->setData(m_savedKey, json::encodeBytes(list));
    } catch (const JsonEncodeError&) {
        m_preferences->remove(m_savedKey);
    }
    const QString activeKey = m_savedKey + u".active"_s;
    if (m_restore->savedActive)
        m_preferences->setString(activeKey, *m_restore->savedActive);
    else if (m_activeId)
        m_preferences->setString(activeKey, *m_activeId);
    else
        m_preferences->remove(activeKey);
    publishTabs();
}

QCoro::Task<void> Workspace::restore()
{
    if (m_restore->done || m_restore->running)
        co_return;
    m_restore->running = true;
    m_restore->retryWanted = false;
    const LifeGuard::Watch alive = m_life.watch();
    const std::shared_ptr<Restore> signIn = m_restore;
    // On the restore of this sign-in: a sign-out meanwhile has replaced it.
    const auto ended = qScopeGuard([signIn] { signIn->running = false; });

    QList<Saved> saved;
    bool readable = false;
    if (const std::optional<QByteArray> data = m_preferences->dataValue(m_savedKey)) {
        try {
            saved = json::decodeBytes<QList<Saved>>(*data);
            readable = true;
        } catch (const JsonDecodeError& error) {
            qCWarning(workspaceLog) << "workspace: the saved tab list does not read:" << error.what();
        }
    }
    if (readable) {
        const std::optional<QString> savedActive = m_preferences->stringValue(m_savedKey + u".active"_s);
        setRestoring(true);
        // The saved active tab first: its chat starts, loads and shows before the others are
        // asked for. The others then take their saved places around it.
        QList<qsizetype> order;
        for (qsizetype i = 0; i < saved.size(); ++i)
            order.append(i);
        const auto activeAt = std::find_if(saved.cbegin(), saved.cend(),
                                           [&](const Saved& s) { return s.id == savedActive; });
        if (activeAt != saved.cend())
            std::rotate(order.begin(), order.begin() + (activeAt - saved.cbegin()),
                        order.begin() + (activeAt - saved.cbegin()) + 1);
        QList<Unreached> unreached;
        for (const qsizetype i : std::as_const(order)) {
            qsizetype at = 0;
            for (qsizetype j = 0; j < i; ++j)
                at += indexOf(saved[j].id) >= 0;
            auto openCall = open(saved[i].id, saved[i].title, at, false);
            const Opened opened = co_await openCall;
            if (!alive)
                co_return;
            if (signIn != m_restore) {
                // Signed out meanwhile: the next sign-in restores from scratch.
                setRestoring(false);
                co_return;
            }
            // Not reachable now is not gone: the tab stays saved for a later try.
            if (opened == Opened::failed)
                unreached.append(Unreached{saved[i], i});
            if (opened != Opened::opened || saved[i].id != savedActive)
                continue;
            assignActive(savedActive);
            const qsizetype index = indexOf(saved[i].id);
            auto loadCall = untilLoaded(index >= 0 ? m_tabs[index].controller.get() : nullptr);
            co_await loadCall;
            if (!alive)
                co_return;
            if (signIn != m_restore) {
                setRestoring(false);
                co_return;
            }
        }
        m_restore->unreached = std::move(unreached);
        setRestoring(false);
        std::optional<QString> active;
        if (m_activeId && indexOf(*m_activeId) >= 0)
            active = m_activeId; // shown first, or chosen by the user meanwhile
        else if (savedActive && indexOf(*savedActive) >= 0)
            active = savedActive;
        else if (!m_tabs.isEmpty())
            active = m_tabs.first().id;
        // A saved active tab that could not be reached stays the saved one, and takes the front
        // when it comes back, unless the user has chosen another tab by then.
        for (const Unreached& entry : std::as_const(m_restore->unreached))
            if (entry.saved.id == savedActive)
                m_restore->savedActive = savedActive;
        m_restore->done = true;
        m_restore->running = false;
        assignActive(std::move(active));
        if (m_restore->retryWanted)
            retryUnreached();
        co_return;
    }
    m_restore->done = true;
    m_restore->running = false;
    save();
}

namespace {

//! Resumes once the controller's history is in, its loading ended otherwise (stopped), or it is
//! gone; from the event loop, not inside the controller's own signal.
struct LoadedAwaiter
{
    QPointer<SessionController> controller;

    bool await_ready() const { return !controller || controller->loaded() || !controller->isListening(); }
    void await_suspend(std::coroutine_handle<> handle)
    {
        auto* context = new QObject;
        auto resumed = std::make_shared<bool>(false);
        const auto resume = [context, resumed, handle] {
            if (std::exchange(*resumed, true))
                return;
            context->deleteLater();
            handle.resume();
        };
        SessionController* c = controller.data();
        QObject::connect(c, &SessionController::loadedChanged, context, resume, Qt::QueuedConnection);
        QObject::connect(c, &SessionController::listeningChanged, context, resume, Qt::QueuedConnection);
        QObject::connect(c, &QObject::destroyed, context, resume, Qt::QueuedConnection);
    }
    void await_resume() const {}
};

} // namespace

QCoro::Task<void> Workspace::untilLoaded(QPointer<SessionController> controller)
{
    LoadedAwaiter awaiter{std::move(controller)};
    co_await awaiter;
}

bool Workspace::forgetUnreached(const QString& id)
{
    const bool forgot = m_restore->unreached.removeIf([&](const Unreached& u) { return u.saved.id == id; }) > 0;
    if (m_restore->savedActive == id && indexOf(id) < 0)
        m_restore->savedActive.reset();
    return forgot;
}

void Workspace::retryUnreached()
{
    if (m_restore->done && !m_restore->reopening && !m_restore->unreached.isEmpty()) {
        QCoro::Task<void> retry = reopenUnreached();
    }
}

QCoro::Task<void> Workspace::reopenUnreached()
{
    if (m_restore->reopening)
        co_return;
    m_restore->reopening = true;
    const LifeGuard::Watch alive = m_life.watch();
    const std::shared_ptr<Restore> signIn = m_restore;
    const QList<Unreached> waiting = m_restore->unreached;
    for (const Unreached& entry : waiting) {
        // Opened by the user, or gone, meanwhile.
        if (indexOf(entry.saved.id) >= 0 || !unreachedContains(entry.saved.id))
            continue;
        // Where the tab stands among the open tabs once it opens.
        const QList<Saved> merged = savedList();
        qsizetype tabsBefore = 0;
        for (const Saved& s : merged) {
            if (s.id == entry.saved.id)
                break;
            tabsBefore += indexOf(s.id) >= 0;
        }
        // Opened quietly: the user may be working in another tab meanwhile.
        auto openCall = open(entry.saved.id, entry.saved.title, tabsBefore, true);
        co_await openCall;
        if (!alive)
            co_return;
        if (signIn != m_restore)
            co_return; // the sign-out has cleared the flag
    }
    m_restore->reopening = false;
    // Nothing was open to look at: the first tab comes to the front.
    if (!m_activeId && !m_tabs.isEmpty())
        setActiveId(m_tabs.first().id);
}

bool Workspace::unreachedContains(const QString& id) const
{
    for (const Unreached& entry : m_restore->unreached)
        if (entry.saved.id == id)
            return true;
    return false;
}

} // namespace zuvex
