#include "App/State/Debouncer.h"

#include <QCoroTask>

#include <cmath>
#include <limits>

namespace zuvex {

namespace {

std::chrono::milliseconds toMilliseconds(double seconds)
{
    // Callers pass small constants; anything else is a programming error, kept harmless.
    Q_ASSERT(std::isfinite(seconds) && seconds >= 0);
    if (!(seconds > 0))
        return std::chrono::milliseconds(0);
    const double ms = std::trunc(seconds * 1000.0);
    if (ms >= double(std::numeric_limits<qint64>::max()))
        return std::chrono::milliseconds(std::numeric_limits<qint64>::max());
    return std::chrono::milliseconds(qint64(ms));
}

QCoro::Task<void> runAfter(Clock* clock, std::chrono::milliseconds delay, CancellationToken token,
                           std::function<void()> action)
{
    auto wait = sleepFor(clock, delay, token);
    co_await wait;
    // A cancel that comes after the sleep ended but before this check still wins.
    if (!token.isCancelled())
        action();
}

} // namespace

Debouncer::Debouncer(double seconds, Clock* clock)
    : m_clock(clock)
    , m_delay(toMilliseconds(seconds))
{
}

Debouncer::~Debouncer()
{
    cancel();
}

void Debouncer::schedule(std::function<void()> action)
{
    cancel();
    CancellationToken token;
    m_pending = token;
    runAfter(m_clock, m_delay, std::move(token), std::move(action));
}

void Debouncer::cancel()
{
    if (m_pending) {
        const CancellationToken token = *m_pending;
        m_pending.reset();
        token.cancel();
    }
}

} // namespace zuvex
