#pragma once

#include "ZuvexCore/V2/Models/V2Enum.h"

namespace zuvex::V2 {

//! The list a to-do is on.
enum class TodoPlace { now, next, scheduled, shelf, unknown };
ZUVEX_V2_ENUM(TodoPlace, now, next, scheduled, shelf, unknown)

} // namespace zuvex::V2
