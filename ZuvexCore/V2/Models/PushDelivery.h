#pragma once

#include "ZuvexCore/V2/Models/V2Record.h"

#include <QString>

#include <optional>

namespace zuvex::V2 {

//! The outcome of a test push for one device.
struct PushDelivery
{
    QString deviceId;
    bool ok = false;
    std::optional<QString> reason;
};
BOOST_DESCRIBE_STRUCT(PushDelivery, (), (deviceId, ok, reason))

} // namespace zuvex::V2
