#pragma once

#include "ZuvexCore/V2/Models/V2Enum.h"

namespace zuvex::V2 {

//! What kind of thing waits for the owner.
enum class WaitingKind { review, decision, shelf, question, permission, mail, unknown };
ZUVEX_V2_ENUM(WaitingKind, review, decision, shelf, question, permission, mail, unknown)

} // namespace zuvex::V2
