#pragma once

#include "ZuvexCore/Support/Json.h"

#include <QString>

#include <optional>

namespace zuvex::V2 {

//! Usage of one day of the week.
struct UsageDay
{
    QString date;
    QString weekday; // the label, as the console writes it
    std::optional<double> percent = {};

    bool operator==(const UsageDay&) const = default;
};
BOOST_DESCRIBE_STRUCT(UsageDay, (), (date, weekday, percent))

} // namespace zuvex::V2
