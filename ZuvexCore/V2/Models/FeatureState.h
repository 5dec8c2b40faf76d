#pragma once

#include "ZuvexCore/V2/Models/V2Enum.h"

namespace zuvex::V2 {

//! A feature's stage.
enum class FeatureState { discussing, inProgress, review, done, unknown };
ZUVEX_V2_ENUM(FeatureState, discussing, inProgress, review, done, unknown)

} // namespace zuvex::V2
