#include "ZuvexCore/Support/Clock.h"

#include <QPointer>
#include <QTimer>

namespace zuvex {

Clock* Clock::system()
{
    static SystemClock clock;
    return &clock;
}

SystemClock::SystemClock()
    : m_origin(std::chrono::steady_clock::now())
{
}

std::chrono::milliseconds SystemClock::now() const
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_origin);
}

namespace {

class QtTimer final : public Clock::Timer
{
public:
    QtTimer(std::chrono::milliseconds delay, Clock::Callback callback)
        : m_timer(new QTimer)
    {
        m_timer->setSingleShot(true);
        m_timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(m_timer, &QTimer::timeout, m_timer, std::move(callback));
        m_timer->start(delay);
    }
    ~QtTimer() override
    {
        // The handle may die inside the timer's own signal: stop now, free later.
        if (m_timer) {
            m_timer->stop();
            m_timer->deleteLater();
        }
    }

private:
    QPointer<QTimer> m_timer;
};

} // namespace

std::unique_ptr<Clock::Timer> SystemClock::schedule(std::chrono::milliseconds delay, Callback callback)
{
    return std::make_unique<QtTimer>(std::max(delay, std::chrono::milliseconds(0)), std::move(callback));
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
    const Key key{m_now + std::max(delay, std::chrono::milliseconds(0)), m_next++};
    m_queue->emplace(key, std::move(callback));
    return std::make_unique<FakeTimer>(m_queue, key);
}

void FakeClock::advance(std::chrono::milliseconds by)
{
    const auto target = m_now + by;
    while (!m_queue->empty() && m_queue->begin()->first.due <= target) {
        auto node = m_queue->extract(m_queue->begin());
        m_now = std::max(m_now, node.key().due);
        node.mapped()();
    }
    m_now = target;
}

} // namespace zuvex
