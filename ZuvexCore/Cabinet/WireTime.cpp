#include "ZuvexCore/Cabinet/WireTime.h"

#include <algorithm>
#include <cmath>

namespace zuvex {

QDateTime dateFromWireMillis(double millis)
{
    // QDateTime's own range is far inside qint64 milliseconds; stay well within both.
    constexpr double limit = 8.0e15;
    const double clamped = std::isnan(millis) ? 0.0 : std::clamp(millis, -limit, limit);
    return QDateTime::fromMSecsSinceEpoch(qint64(std::floor(clamped)), Qt::UTC);
}

} // namespace zuvex
