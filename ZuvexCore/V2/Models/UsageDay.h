#pragma once

#include "ZuvexCore/V2/Models/V2Record.h"

#include <QString>

#include <optional>

namespace zuvex::V2 {

//! Usage of one day of the week.
struct UsageDay
{
    QString date;
    QString weekday; // the label, as the console writes it
    std::optional<double> percent = {};
};
BOOST_DESCRIBE_STRUCT(UsageDay, (), (date, weekday, percent))

} // namespace zuvex::V2
