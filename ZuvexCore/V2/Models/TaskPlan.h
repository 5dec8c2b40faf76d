#pragma once

#include "ZuvexCore/V2/Models/PlannedTask.h"

#include <QList>

namespace zuvex::V2 {

//! The briefs of a feature not yet started.
struct TaskPlan
{
    QList<PlannedTask> items; // in the order they are to run
    double estimatePercent = 0; // all remaining items together
};
BOOST_DESCRIBE_STRUCT(TaskPlan, (), (items, estimatePercent))

} // namespace zuvex::V2
