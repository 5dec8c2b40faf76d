#pragma once

#include "ZuvexCore/V2/Models/V2Enum.h"

namespace zuvex::V2 {

//! The state of one task of a feature.
enum class FeatureTaskStatus { done, running, waiting, paused, unknown };
ZUVEX_V2_ENUM(FeatureTaskStatus, done, running, waiting, paused, unknown)

} // namespace zuvex::V2
