#pragma once

#include "ZuvexCore/V2/Models/V2Enum.h"

namespace zuvex::V2 {

//! Where a move of a session into a fresh one stands.
enum class SessionMoveState { summarizing, moved, failed, unknown };
ZUVEX_V2_ENUM(SessionMoveState, summarizing, moved, failed, unknown)

} // namespace zuvex::V2
