/*
 * Cuts a project page down to its summary.
 */
#include "ZuvexCore/V2/Models/ProjectDetail.h"

namespace zuvex::V2 {

ProjectSummary ProjectDetail::summary() const
{
    // Values go in by position, so their order must follow ProjectSummary's fields.
    return ProjectSummary{id, name, color, weekSharePercent, state, quietDays, path, about, hubSlug, directions, counts};
}

} // namespace zuvex::V2
