#pragma once

#include "ZuvexCore/V2/Models/V2Enum.h"

namespace zuvex::V2 {

//! Platform of a device registered for pushes.
enum class DevicePlatform { ios, macos, iosOnMac, unknown };
ZUVEX_V2_ENUM(DevicePlatform, ios, macos, iosOnMac, unknown)

} // namespace zuvex::V2
