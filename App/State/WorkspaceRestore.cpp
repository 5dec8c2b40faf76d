#include "App/State/WorkspaceRestore.h"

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

//! Until the tab's history is in, or its loading has ended without it.
QCoro::Task<void> untilLoaded(QPointer<SessionController> controller)
{
    LoadedAwaiter awaiter{std::move(controller)};
    co_await awaiter;
}

} // namespace

WorkspaceRestore::WorkspaceRestore(Tabs* tabs, Preferences* preferences, std::function<void()> saved)
    : m_tabs(tabs)
    , m_preferences(preferences)
    , m_saved(std::move(saved))
{
}

QList<WorkspaceRestore::Saved> WorkspaceRestore::unreached() const
{
    QList<Saved> list;
    for (const Unreached& entry : m_state->unreached)
        list.append(entry.saved);
    return list;
}

QList<WorkspaceRestore::Saved> WorkspaceRestore::savedList() const
{
    QList<Saved> list = m_tabs->openTabs();
    QList<Unreached> waiting = m_state->unreached;
    std::stable_sort(waiting.begin(), waiting.end(),
                     [](const Unreached& a, const Unreached& b) { return a.position < b.position; });
    for (const Unreached& entry : waiting)
        if (!m_tabs->isOpen(entry.saved.id))
            list.insert(std::min(entry.position, list.size()), entry.saved);
    return list;
}

void WorkspaceRestore::save()
{
    if (!m_state->done)
        return;
    const QList<Saved> list = savedList();
    try {
        m_preferences->setData(m_savedKey, json::encodeBytes(list));
    } catch (const JsonEncodeError&) {
        m_preferences->remove(m_savedKey);
    }
    const QString activeKey = m_savedKey + u".active"_s;
    if (m_state->savedActive)
        m_preferences->setString(activeKey, *m_state->savedActive);
    else if (const std::optional<QString> active = m_tabs->activeTab())
        m_preferences->setString(activeKey, *active);
    else
        m_preferences->remove(activeKey);
    if (m_saved)
        m_saved();
}

QCoro::Task<void> WorkspaceRestore::restore()
{
    if (m_state->done || m_state->running)
        co_return;
    m_state->running = true;
    m_state->retryWanted = false;
    const LifeGuard::Watch alive = m_life.watch();
    const std::shared_ptr<State> signIn = m_state;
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
        m_tabs->setRestoring(true);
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
                at += m_tabs->isOpen(saved[j].id);
            auto openCall = m_tabs->reopen(saved[i].id, saved[i].title, at, false);
            const Opened opened = co_await openCall;
            if (!alive)
                co_return;
            if (signIn != m_state) {
                // Signed out meanwhile: the next sign-in restores from scratch.
                m_tabs->setRestoring(false);
                co_return;
            }
            // Not reachable now is not gone: the tab stays saved for a later try.
            if (opened == Opened::failed)
                unreached.append(Unreached{saved[i], i});
            if (opened != Opened::opened || saved[i].id != savedActive)
                continue;
            m_tabs->showActive(savedActive);
            auto loadCall = untilLoaded(m_tabs->controller(saved[i].id));
            co_await loadCall;
            if (!alive)
                co_return;
            if (signIn != m_state) {
                m_tabs->setRestoring(false);
                co_return;
            }
        }
        m_state->unreached = std::move(unreached);
        m_tabs->setRestoring(false);
        std::optional<QString> active;
        const QList<Saved> open = m_tabs->openTabs();
        if (const std::optional<QString> shown = m_tabs->activeTab(); shown && m_tabs->isOpen(*shown))
            active = shown; // shown first, or chosen by the user meanwhile
        else if (savedActive && m_tabs->isOpen(*savedActive))
            active = savedActive;
        else if (!open.isEmpty())
            active = open.first().id;
        // A saved active tab that could not be reached stays the saved one, and takes the front
        // when it comes back, unless the user has chosen another tab by then.
        for (const Unreached& entry : std::as_const(m_state->unreached))
            if (entry.saved.id == savedActive)
                m_state->savedActive = savedActive;
        m_state->done = true;
        m_state->running = false;
        m_tabs->showActive(std::move(active));
        if (m_state->retryWanted)
            retryUnreached();
        co_return;
    }
    m_state->done = true;
    m_state->running = false;
    save();
}

void WorkspaceRestore::consoleBack()
{
    if (m_state->running)
        m_state->retryWanted = true; // the restore retries what it could not reach once it ends
    else
        retryUnreached();
}

std::optional<QString> WorkspaceRestore::waitingTitle(const QString& id) const
{
    for (const Unreached& entry : m_state->unreached)
        if (entry.saved.id == id && !entry.saved.title.isEmpty())
            return entry.saved.title;
    return std::nullopt;
}

void WorkspaceRestore::signOut(bool keepSaved, const std::function<void()>& empty)
{
    const bool restored = m_state->done;
    m_state = std::make_shared<State>();
    // A reset saves and publishes the emptied list; after an expiry nothing may write the saved
    // list until the next sign-in restores it.
    m_state->done = restored && !keepSaved;
    empty();
    if (!keepSaved) {
        m_preferences->remove(m_savedKey);
        m_preferences->remove(m_savedKey + u".active"_s);
    }
    m_state->done = false;
}


bool WorkspaceRestore::forget(const QString& id)
{
    const bool forgot = m_state->unreached.removeIf([&](const Unreached& u) { return u.saved.id == id; }) > 0;
    if (m_state->savedActive == id && !m_tabs->isOpen(id))
        m_state->savedActive.reset();
    return forgot;
}

void WorkspaceRestore::retryUnreached()
{
    if (m_state->done && !m_state->reopening && !m_state->unreached.isEmpty()) {
        QCoro::Task<void> retry = reopenUnreached();
    }
}

QCoro::Task<void> WorkspaceRestore::reopenUnreached()
{
    if (m_state->reopening)
        co_return;
    m_state->reopening = true;
    const LifeGuard::Watch alive = m_life.watch();
    const std::shared_ptr<State> signIn = m_state;
    const QList<Unreached> waiting = m_state->unreached;
    for (const Unreached& entry : waiting) {
        // Opened by the user, or gone, meanwhile.
        if (m_tabs->isOpen(entry.saved.id) || !unreachedContains(entry.saved.id))
            continue;
        // Where the tab stands among the open tabs once it opens.
        const QList<Saved> merged = savedList();
        qsizetype tabsBefore = 0;
        for (const Saved& s : merged) {
            if (s.id == entry.saved.id)
                break;
            tabsBefore += m_tabs->isOpen(s.id);
        }
        // Opened quietly: the user may be working in another tab meanwhile.
        auto openCall = m_tabs->reopen(entry.saved.id, entry.saved.title, tabsBefore, true);
        co_await openCall;
        if (!alive)
            co_return;
        if (signIn != m_state)
            co_return; // the sign-out has cleared the flag
    }
    m_state->reopening = false;
    // Nothing was open to look at: the first tab comes to the front.
    const QList<Saved> open = m_tabs->openTabs();
    if (!m_tabs->activeTab() && !open.isEmpty()) {
        userChose();
        m_tabs->showActive(open.first().id);
    }
}

bool WorkspaceRestore::unreachedContains(const QString& id) const
{
    for (const Unreached& entry : m_state->unreached)
        if (entry.saved.id == id)
            return true;
    return false;
}

} // namespace zuvex
