#pragma once

#include "ZuvexCore/V2/Models/V2Enum.h"

namespace zuvex::V2 {

//! The colour token of a project.
enum class ColorToken { orvel, tovi, zuvex, rest, unknown };
ZUVEX_V2_ENUM(ColorToken, orvel, tovi, zuvex, rest, unknown)

} // namespace zuvex::V2
