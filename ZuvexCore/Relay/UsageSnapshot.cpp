/*
 * Chooses which usage window limits the subscription now.
 */
#include "ZuvexCore/Relay/UsageSnapshot.h"

namespace zuvex {

std::optional<UsageWindow> UsageSnapshot::binding() const
{
    // With neither window measured, this returns the empty sevenDay.
    if (!fiveHour)
        return sevenDay;
    if (!sevenDay)
        return fiveHour;
    // With 0.3 left of seven days and 0.5 of five hours, sevenDay wins.
    return sevenDay->remaining() < fiveHour->remaining() ? sevenDay : fiveHour;
}

} // namespace zuvex
