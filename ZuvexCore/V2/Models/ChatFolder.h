#pragma once

#include "ZuvexCore/V2/Models/V2Enum.h"

namespace zuvex::V2 {

//! The folder a chat sits in within its project.
enum class ChatFolder { main, agents, archive, service, unknown };
ZUVEX_V2_ENUM(ChatFolder, main, agents, archive, service, unknown)

} // namespace zuvex::V2
