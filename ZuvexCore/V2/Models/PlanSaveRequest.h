#pragma once

#include "ZuvexCore/V2/Models/PlannedTask.h"

#include <QList>

#include <optional>

namespace zuvex::V2 {

//! The body that replaces a feature's plan.
struct PlanSaveRequest
{
    QList<PlannedTask> items;
    std::optional<double> estimatePercent = {};
};
BOOST_DESCRIBE_STRUCT(PlanSaveRequest, (), (items, estimatePercent))

} // namespace zuvex::V2
