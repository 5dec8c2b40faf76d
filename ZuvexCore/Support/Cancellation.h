#pragma once

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <memory>

namespace zuvex {

class Clock;

//! A shared cancellation flag; copies share one state. QCoro cannot cancel a task, so long-running
//! coroutines take a token and stop at their next check or sleep.
class CancellationToken
{
public:
    CancellationToken();

    void cancel() const;
    bool isCancelled() const;

    //! Unsubscribes when destroyed; movable.
    class Subscription
    {
    public:
        Subscription() = default;
        Subscription(Subscription&&) noexcept = default;
        Subscription& operator=(Subscription&&) noexcept;
        ~Subscription();

    private:
        friend class CancellationToken;
        struct Impl;
        std::unique_ptr<Impl> m_impl;
    };

    //! Runs `callback` once when the token is cancelled (at once if it already is).
    [[nodiscard]] Subscription onCancel(std::function<void()> callback) const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

//! Waits `delay` on `clock`; true when the time ran out, false when `token` was cancelled first.
//! The waiter resumes inside the clock's callback or inside cancel().
QCoro::Task<bool> sleepFor(Clock* clock, std::chrono::milliseconds delay, CancellationToken token);

//! Resumes from the event loop, once what already waits there (input, paints, timers) had its turn.
QCoro::Task<void> yieldToEventLoop();

//! An owner's liveness for its coroutines: check `alive()` after every co_await before touching the
//! owner. The flag drops when the guard is destroyed or released.
class LifeGuard
{
public:
    class Watch
    {
    public:
        bool alive() const { return m_flag && *m_flag; }
        explicit operator bool() const { return alive(); }

    private:
        friend class LifeGuard;
        std::shared_ptr<const bool> m_flag;
    };

    LifeGuard() = default;
    LifeGuard(const LifeGuard&) = delete;
    LifeGuard& operator=(const LifeGuard&) = delete;
    ~LifeGuard() { release(); }

    Watch watch() const
    {
        Watch w;
        w.m_flag = m_flag;
        return w;
    }
    //! Marks the owner dead early, first thing in its destructor.
    void release() { *m_flag = false; }

private:
    std::shared_ptr<bool> m_flag = std::make_shared<bool>(true);
};

} // namespace zuvex
