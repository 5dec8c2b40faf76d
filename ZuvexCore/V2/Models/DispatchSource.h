#pragma once

#include "ZuvexCore/V2/Models/V2Enum.h"

namespace zuvex::V2 {

//! How the owner gave the note: typed, or spoken and transcribed.
enum class DispatchSource { text, voice, unknown };
ZUVEX_V2_ENUM(DispatchSource, text, voice, unknown)

} // namespace zuvex::V2
