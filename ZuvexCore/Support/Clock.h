#pragma once

#include <QtGlobal>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <set>

namespace zuvex {

//! Monotonic time and one-shot timers, replaceable so that tests step time by hand.
class Clock
{
public:
    using Callback = std::function<void()>;

    //! A scheduled callback; destroying the handle cancels it (safe from inside the callback).
    class Timer
    {
    public:
        virtual ~Timer() = default;
    };

    virtual ~Clock() = default;

    //! Milliseconds since an arbitrary origin; never goes back.
    virtual std::chrono::milliseconds now() const = 0;

    //! Runs `callback` once, `delay` from now, on the thread that owns the clock.
    [[nodiscard]] virtual std::unique_ptr<Timer> schedule(std::chrono::milliseconds delay, Callback callback) = 0;

    //! The process-wide real clock.
    static Clock* system();
};

//! The real clock: time since boot that keeps counting while the machine sleeps (CLOCK_BOOTTIME).
//! Its timers run on Qt timers, which stop during a sleep; the shell calls recheckPendingWaits() at
//! wake so that a wait that fell due meanwhile ends at once and the others keep their due times.
class SystemClock final : public Clock
{
public:
    using Source = std::chrono::nanoseconds (*)();

    //! CLOCK_BOOTTIME.
    static std::chrono::nanoseconds bootTime();
    //! The process-wide real clock (what Clock::system() gives).
    static SystemClock* shared();

    //! `source` replaces CLOCK_BOOTTIME in tests.
    explicit SystemClock(Source source = &SystemClock::bootTime);
    std::chrono::milliseconds now() const override;
    std::unique_ptr<Timer> schedule(std::chrono::milliseconds delay, Callback callback) override;

    //! Ends every wait now due and restarts the others with what is left of them.
    void recheckPendingWaits();
    //! Number of waits still pending.
    int pending() const { return int(m_waits->size()); }

private:
    class Wait;
    using Waits = std::set<Wait*>;

    Source m_source;
    std::chrono::nanoseconds m_origin;
    std::shared_ptr<Waits> m_waits = std::make_shared<Waits>();
};

//! A clock that moves only when a test advances it; due callbacks run inside advance().
class FakeClock final : public Clock
{
public:
    std::chrono::milliseconds now() const override { return m_now; }
    std::unique_ptr<Timer> schedule(std::chrono::milliseconds delay, Callback callback) override;

    //! Moves time forward, running every callback that falls due, in order of due time.
    void advance(std::chrono::milliseconds by);
    //! Number of callbacks still waiting.
    int pending() const { return int(m_queue->size()); }

private:
    struct Key
    {
        std::chrono::milliseconds due;
        quint64 order;
        bool operator<(const Key& o) const { return due != o.due ? due < o.due : order < o.order; }
    };
    using Queue = std::map<Key, Callback>;
    class FakeTimer;

    std::chrono::milliseconds m_now{0};
    quint64 m_next = 0;
    std::shared_ptr<Queue> m_queue = std::make_shared<Queue>();
};

} // namespace zuvex
