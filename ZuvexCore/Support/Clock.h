#pragma once

#include <QtGlobal>

#include <chrono>
#include <functional>
#include <map>
#include <memory>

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

//! The real monotonic clock, on Qt timers.
class SystemClock final : public Clock
{
public:
    SystemClock();
    std::chrono::milliseconds now() const override;
    std::unique_ptr<Timer> schedule(std::chrono::milliseconds delay, Callback callback) override;

private:
    std::chrono::steady_clock::time_point m_origin;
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
