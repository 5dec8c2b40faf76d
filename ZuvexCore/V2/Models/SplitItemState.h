#pragma once

#include "ZuvexCore/V2/Models/V2Enum.h"

namespace zuvex::V2 {

//! Where a split item stands.
enum class SplitItemState { proposed, created, updated, skipped, unknown };
ZUVEX_V2_ENUM(SplitItemState, proposed, created, updated, skipped, unknown)

} // namespace zuvex::V2
