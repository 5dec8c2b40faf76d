#pragma once

#include "ZuvexCore/V2/Models/V2Enum.h"

namespace zuvex::V2 {

//! A project's standing.
enum class ProjectState { active, quiet, archive, unknown };
ZUVEX_V2_ENUM(ProjectState, active, quiet, archive, unknown)

} // namespace zuvex::V2
