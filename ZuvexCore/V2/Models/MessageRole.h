#pragma once

#include "ZuvexCore/V2/Models/V2Enum.h"

namespace zuvex::V2 {

//! Who wrote a message of a feature's discussion.
enum class MessageRole { owner, agent, system, unknown };
ZUVEX_V2_ENUM(MessageRole, owner, agent, system, unknown)

} // namespace zuvex::V2
