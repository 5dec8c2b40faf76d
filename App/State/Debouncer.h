#pragma once

#include "ZuvexCore/Support/Cancellation.h"
#include "ZuvexCore/Support/Clock.h"

#include <chrono>
#include <functional>
#include <optional>

namespace zuvex {

//! Runs an action once a burst of calls has died down: of many schedules in quick succession only
//! the last one's action runs, one delay after it. Destroying the debouncer drops a pending action.
class Debouncer
{
public:
    //! The delay in seconds, truncated to whole milliseconds (0.4 gives 400 ms).
    explicit Debouncer(double seconds, Clock* clock = Clock::system());
    ~Debouncer();
    Debouncer(const Debouncer&) = delete;
    Debouncer& operator=(const Debouncer&) = delete;

    void schedule(std::function<void()> action);
    void cancel();

    std::chrono::milliseconds delay() const { return m_delay; }

private:
    Clock* m_clock;
    std::chrono::milliseconds m_delay;
    std::optional<CancellationToken> m_pending;
};

} // namespace zuvex
