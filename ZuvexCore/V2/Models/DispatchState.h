#pragma once

#include "ZuvexCore/V2/Models/V2Enum.h"

namespace zuvex::V2 {

//! Stage of a dispatch: proposed until the owner confirms or cancels it.
enum class DispatchState { proposed, confirmed, cancelled, unknown };
ZUVEX_V2_ENUM(DispatchState, proposed, confirmed, cancelled, unknown)

} // namespace zuvex::V2
