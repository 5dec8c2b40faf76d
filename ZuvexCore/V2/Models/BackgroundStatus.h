#pragma once

#include "ZuvexCore/V2/Models/V2Enum.h"

namespace zuvex::V2 {

//! The status of a background process.
enum class BackgroundStatus { running, sleeping, paused, broken, unknown };
ZUVEX_V2_ENUM(BackgroundStatus, running, sleeping, paused, broken, unknown)

} // namespace zuvex::V2
