#pragma once

#include "ZuvexCore/V2/Models/V2Enum.h"

namespace zuvex::V2 {

//! How full a session's memory is against its warning mark and its limit.
enum class MemoryLevel { ok, warn, over, unknown };
ZUVEX_V2_ENUM(MemoryLevel, ok, warn, over, unknown)

} // namespace zuvex::V2
