#pragma once

#include "ZuvexCore/V2/Models/V2Enum.h"

namespace zuvex::V2 {

//! The owner's verdict on one acceptance check.
enum class CheckVerdict { pending, ok, fix, unknown };
ZUVEX_V2_ENUM(CheckVerdict, pending, ok, fix, unknown)

} // namespace zuvex::V2
