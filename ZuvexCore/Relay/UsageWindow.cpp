#include "ZuvexCore/Relay/UsageWindow.h"

#include "ZuvexCore/Relay/WireTime.h"

namespace zuvex {

double UsageWindow::remaining() const
{
    const double left = 1 - utilization;
    return left >= 0 ? left : 0; // NaN fails the comparison too
}

QDateTime UsageWindow::resetDate() const
{
    return wireDate(resetAt);
}

} // namespace zuvex
