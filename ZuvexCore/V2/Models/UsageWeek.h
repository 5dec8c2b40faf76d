#pragma once

#include "ZuvexCore/V2/Models/V2Record.h"

#include <QString>

namespace zuvex::V2 {

//! One week of usage; also the week of the today summary.
struct UsageWeek
{
    QString startsOn;
    double usedPercent = 0;
    double elapsedPercent = 0;
    QString resetAt;
};
BOOST_DESCRIBE_STRUCT(UsageWeek, (), (startsOn, usedPercent, elapsedPercent, resetAt))

} // namespace zuvex::V2
