#pragma once

#include "ZuvexCore/V2/Models/V2Enum.h"

namespace zuvex::V2 {

//! What a split item becomes.
enum class SplitItemKind { feature, todo, unknown };
ZUVEX_V2_ENUM(SplitItemKind, feature, todo, unknown)

} // namespace zuvex::V2
