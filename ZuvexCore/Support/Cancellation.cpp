/*
 * Implements cancellation tokens and the two awaits built on the event loop and the clock. Copies
 * of a token share one state holding the flag and the callbacks, and cancelling sets the flag,
 * then runs and removes the callbacks. A sleep arms a timer and a cancel callback, and whichever
 * comes first resumes the coroutine. Nothing here is locked, so a token, its copies and its
 * subscriptions belong on one thread.
 */
#include "ZuvexCore/Support/Cancellation.h"

#include "ZuvexCore/Support/Clock.h"

#include <QCoreApplication>
#include <QTimer>

#include <coroutine>
#include <map>

namespace zuvex {

struct CancellationToken::State
{
    bool cancelled = false;
    quint64 next = 0;
    // Ids only grow and the map is ordered by them, so callbacks run in the order they were
    // subscribed.
    std::map<quint64, std::function<void()>> callbacks;
};

struct CancellationToken::Subscription::Impl
{
    // Weak, so a subscription may outlive every token; its destructor then finds no state and does
    // nothing.
    std::weak_ptr<State> state;
    quint64 id = 0;
};

CancellationToken::Subscription& CancellationToken::Subscription::operator=(Subscription&& other) noexcept
{
    if (this != &other) {
        // Takes over the old subscription, which is removed from its token when this local goes
        // out of scope. Assigning m_impl directly would free the Impl but leave its callback
        // registered.
        Subscription dropped(std::move(*this));
        m_impl = std::move(other.m_impl);
    }
    return *this;
}

CancellationToken::Subscription::~Subscription()
{
    if (m_impl)
        if (auto state = m_impl->state.lock())
            state->callbacks.erase(m_impl->id);
}

CancellationToken::CancellationToken()
    : m_state(std::make_shared<State>())
{
}

void CancellationToken::cancel() const
{
    if (m_state->cancelled)
        return;
    // Set before the callbacks run: a nested cancel() returns at once, and an onCancel() made from
    // a callback runs its callback directly instead of joining the queue.
    m_state->cancelled = true;
    // A callback may unsubscribe others (or itself): take them one by one.
    const auto keep = m_state;
    while (!keep->callbacks.empty()) {
        // The entry leaves the map before its callback runs, so a callback that destroys its own
        // subscription erases nothing and does not destroy the function being executed. The local
        // keep holds the state even if the last token goes meanwhile.
        auto node = keep->callbacks.extract(keep->callbacks.begin());
        node.mapped()();
    }
}

bool CancellationToken::isCancelled() const
{
    return m_state->cancelled;
}

CancellationToken::Subscription CancellationToken::onCancel(std::function<void()> callback) const
{
    Subscription sub;
    // An already cancelled token runs the callback inside this call and returns an empty
    // subscription, so the caller must be ready for it before onCancel() returns.
    if (m_state->cancelled) {
        callback();
        return sub;
    }
    const quint64 id = m_state->next++;
    m_state->callbacks.emplace(id, std::move(callback));
    sub.m_impl = std::make_unique<Subscription::Impl>(Subscription::Impl{m_state, id});
    return sub;
}

namespace {

struct SleepState
{
    std::coroutine_handle<> waiter;
    std::unique_ptr<Clock::Timer> timer;
    CancellationToken::Subscription subscription;
    bool done = false;
    bool elapsed = false;

    static void finish(const std::shared_ptr<SleepState>& self, bool elapsed)
    {
        if (self->done)
            return;
        // Set ahead of the resume, so that the losing trigger, or a cancel() made by the resumed
        // coroutine, stops at the check above and the handle is resumed once.
        self->done = true;
        self->elapsed = elapsed;
        // Drop the other trigger before resuming; either may be the caller right now.
        auto timer = std::move(self->timer);
        auto subscription = std::move(self->subscription);
        const auto waiter = self->waiter;
        self->waiter = {};
        if (waiter)
            waiter.resume();
    }
};

struct SleepAwaiter
{
    Clock* clock;
    std::chrono::milliseconds delay;
    CancellationToken token;
    std::shared_ptr<SleepState> state = std::make_shared<SleepState>();

    // With a cancelled token the coroutine does not suspend and no timer is made; elapsed is still
    // false, so the sleep reports a cancellation.
    bool await_ready() const { return token.isCancelled(); }
    void await_suspend(std::coroutine_handle<> handle)
    {
        state->waiter = handle;
        // The state owns the timer and the subscription, so callbacks holding it strongly would
        // form a cycle. The awaiter is the owner: once it is destroyed, both triggers go with the
        // state.
        std::weak_ptr<SleepState> weak = state;
        state->timer = clock->schedule(delay, [weak] {
            if (auto s = weak.lock())
                SleepState::finish(s, true);
        });
        if (!state->done) {
            state->subscription = token.onCancel([weak] {
                if (auto s = weak.lock())
                    SleepState::finish(s, false);
            });
        }
    }
    bool await_resume() const { return state->elapsed; }
};

} // namespace

QCoro::Task<bool> sleepFor(Clock* clock, std::chrono::milliseconds delay, CancellationToken token)
{
    // A named awaiter: g++ 12 destroys a temporary aggregate awaiter in a co_await twice.
    SleepAwaiter awaiter{clock, delay, std::move(token)};
    co_return co_await awaiter;
}

namespace {

struct TurnAwaiter
{
    // Without an application object there is nothing to post the timer to, so the coroutine
    // carries on without a pause.
    bool await_ready() const { return QCoreApplication::instance() == nullptr; }
    void await_suspend(std::coroutine_handle<> handle) const
    {
        // A zero timer fires only after the loop has polled for input and sent what was posted.
        QTimer::singleShot(0, QCoreApplication::instance(), [handle] { handle.resume(); });
    }
    void await_resume() const {}
};

} // namespace

QCoro::Task<void> yieldToEventLoop()
{
    TurnAwaiter awaiter;
    co_await awaiter;
}

} // namespace zuvex
