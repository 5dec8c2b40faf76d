#pragma once

#include "ZuvexCore/Support/Json.h"

#include <QString>

namespace zuvex::V2 {

//! One week of usage; also the week of the today summary.
struct UsageWeek
{
    QString startsOn;
    double usedPercent = 0;
    double elapsedPercent = 0;
    QString resetAt;

    bool operator==(const UsageWeek&) const = default;
};
BOOST_DESCRIBE_STRUCT(UsageWeek, (), (startsOn, usedPercent, elapsedPercent, resetAt))

} // namespace zuvex::V2
