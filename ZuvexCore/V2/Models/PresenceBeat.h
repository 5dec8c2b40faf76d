#pragma once

#include "ZuvexCore/V2/Models/V2Record.h"

#include <optional>

namespace zuvex::V2 {

//! A report of whether the owner is present at this device.
struct PresenceBeat
{
    bool active = false;
    std::optional<qint64> idleSeconds = {};
};
BOOST_DESCRIBE_STRUCT(PresenceBeat, (), (active, idleSeconds))

} // namespace zuvex::V2
