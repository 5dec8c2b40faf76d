#include "ZuvexCore/Cabinet/RunReport.h"

#include <QTimeZone>

#include <cmath>

namespace zuvex {

QDateTime RunReport::date() const
{
    // QDateTime holds whole milliseconds within about ±292 million years.
    if (!std::isfinite(at) || std::fabs(at) >= 8.64e18)
        return {};
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(at)), QTimeZone::utc());
}

} // namespace zuvex
