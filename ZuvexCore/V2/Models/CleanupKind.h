#pragma once

#include "ZuvexCore/V2/Models/V2Enum.h"

namespace zuvex::V2 {

//! What a clean-up suggestion tidies: duplicate project paths, duplicate projects, service
//! conversations (test and background runs) or empty conversations.
enum class CleanupKind { duplicatePath, duplicateProject, serviceChats, emptyChats, unknown };
ZUVEX_V2_ENUM(CleanupKind, duplicatePath, duplicateProject, serviceChats, emptyChats, unknown)

} // namespace zuvex::V2
