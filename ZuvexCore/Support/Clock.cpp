/*
 * Provides the real clock, on boot time and Qt timers, and a fake one stepped by hand. In both,
 * schedule() returns a handle whose destruction cancels the wait, and the clock keeps a shared
 * registry of waits that handles reach through weak pointers, so a handle may outlive its clock.
 * The real clock leaves firing to the Qt event loop, while the fake one fires from advance().
 */
#include "ZuvexCore/Support/Clock.h"

#include <QPointer>
#include <QTimer>

#include <time.h>

namespace zuvex {

Clock* Clock::system()
{
    return SystemClock::shared();
}

SystemClock* SystemClock::shared()
{
    static SystemClock clock;
    return &clock;
}

std::chrono::nanoseconds SystemClock::bootTime()
{
    timespec now{};
    ::clock_gettime(CLOCK_BOOTTIME, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

SystemClock::SystemClock(Source source)
    : m_source(source)
    , m_origin(source())
{
}

std::chrono::milliseconds SystemClock::now() const
{
    // The cast drops the fraction, so 1.9 ms since the origin reads as 1 ms.
    return std::chrono::duration_cast<std::chrono::milliseconds>(m_source() - m_origin);
}

//! One pending wait: its due time on the clock and the Qt timer that ends it.
class SystemClock::Wait final : public Clock::Timer
{
public:
    Wait(const SystemClock& clock, std::chrono::milliseconds delay, Clock::Callback callback)
        : m_waits(clock.m_waits)
        , m_due(clock.now() + delay)
        , m_timer(new QTimer)
    {
        m_timer->setSingleShot(true);
        m_timer->setTimerType(Qt::PreciseTimer);
        // The timer is also the context object, so the connection and the stored callback go with
        // it.
        QObject::connect(m_timer, &QTimer::timeout, m_timer, std::move(callback));
        m_timer->start(delay);
        clock.m_waits->insert(this);
    }
    ~Wait() override
    {
        if (auto waits = m_waits.lock())
            waits->erase(this);
        // The handle may die inside the timer's own signal: stop now, free later.
        if (m_timer) {
            m_timer->stop();
            m_timer->deleteLater();
        }
    }

    void recheck(std::chrono::milliseconds now)
    {
        // A fired single-shot timer is inactive, yet its Wait stays registered while the handle
        // lives; restarting it would run the callback twice. For an active one due at 10000 ms, a
        // recheck at 4000 restarts it with 6000, and one at 12000 with 0, which fires from the
        // event loop.
        if (m_timer && m_timer->isActive())
            m_timer->start(std::max(m_due - now, std::chrono::milliseconds(0)));
    }

private:
    std::weak_ptr<Waits> m_waits;
    std::chrono::milliseconds m_due;
    QPointer<QTimer> m_timer;
};

std::unique_ptr<Clock::Timer> SystemClock::schedule(std::chrono::milliseconds delay, Callback callback)
{
    // A negative delay counts as zero, so the callback still comes from the event loop and not
    // from inside this call.
    return std::make_unique<Wait>(*this, std::max(delay, std::chrono::milliseconds(0)), std::move(callback));
}

void SystemClock::recheckPendingWaits()
{
    // Restarting a timer runs nothing here, so no wait comes or goes during the walk.
    const std::chrono::milliseconds at = now();
    for (Wait* wait : *m_waits)
        wait->recheck(at);
}

class FakeClock::FakeTimer final : public Clock::Timer
{
public:
    FakeTimer(std::weak_ptr<Queue> queue, Key key)
        : m_queue(std::move(queue))
        , m_key(key)
    {
    }
    ~FakeTimer() override
    {
        if (auto queue = m_queue.lock())
            queue->erase(m_key);
    }

private:
    std::weak_ptr<Queue> m_queue;
    Key m_key;
};

std::unique_ptr<Clock::Timer> FakeClock::schedule(std::chrono::milliseconds delay, Callback callback)
{
    // The running number separates waits due at the same moment: they keep distinct keys and fire
    // in the order they were scheduled.
    const Key key{m_now + std::max(delay, std::chrono::milliseconds(0)), m_next++};
    m_queue->emplace(key, std::move(callback));
    return std::make_unique<FakeTimer>(m_queue, key);
}

void FakeClock::advance(std::chrono::milliseconds by)
{
    const auto target = m_now + by;
    // The queue is read afresh each round, so waits scheduled by a callback count too. In
    // advance(100) from 0, a callback due at 30 that schedules 50 more adds one due at 80, which
    // also runs in this call.
    while (!m_queue->empty() && m_queue->begin()->first.due <= target) {
        // Taken out before the call, so a callback that destroys its own handle finds no entry to
        // erase and the running function stays alive.
        auto node = m_queue->extract(m_queue->begin());
        // Time moves to the due moment first, so now() and any new delay inside the callback count
        // from there and not from the target.
        m_now = std::max(m_now, node.key().due);
        node.mapped()();
    }
    m_now = target;
}

} // namespace zuvex
