#pragma once

#include "ZuvexCore/V2/Models/V2Enum.h"

namespace zuvex::V2 {

//! The AI model family an agent task runs on or is planned for.
enum class ModelFamily { opus, sonnet, haiku, fable, unknown };
ZUVEX_V2_ENUM(ModelFamily, opus, sonnet, haiku, fable, unknown)

} // namespace zuvex::V2
