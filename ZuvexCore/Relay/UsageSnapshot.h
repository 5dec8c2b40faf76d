#pragma once

#include "ZuvexCore/Relay/UsageWindow.h"
#include "ZuvexCore/Support/Json.h"

#include <QString>

#include <optional>

namespace zuvex {

//! The subscription's usage windows as last measured.
struct UsageSnapshot
{
    std::optional<UsageWindow> fiveHour;
    std::optional<UsageWindow> sevenDay;
    std::optional<QString> representativeClaim; //!< such as "seven_day"
    std::optional<QString> subscriptionType;
    double measuredAt = 0; //!< milliseconds since 1970

    //! The window with the least room left; a tie goes to the five-hour window.
    std::optional<UsageWindow> binding() const;

    bool operator==(const UsageSnapshot&) const = default;
};
BOOST_DESCRIBE_STRUCT(UsageSnapshot, (), (fiveHour, sevenDay, representativeClaim, subscriptionType, measuredAt))

} // namespace zuvex
