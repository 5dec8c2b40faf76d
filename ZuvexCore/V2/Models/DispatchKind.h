#pragma once

#include "ZuvexCore/V2/Models/V2Enum.h"

namespace zuvex::V2 {

//! What a proposed item of a dispatch becomes once the dispatch is confirmed.
enum class DispatchKind { feature, task, small, question, unknown };
ZUVEX_V2_ENUM(DispatchKind, feature, task, small, question, unknown)

} // namespace zuvex::V2
