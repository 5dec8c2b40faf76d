#pragma once

#include "ZuvexCore/V2/Models/ModelFamily.h"

#include <QString>

#include <optional>

namespace zuvex::V2 {

//! The body that starts one item of a feature's plan as a task.
struct PlanItemStartRequest
{
    std::optional<ModelFamily> model = {};
    std::optional<QString> title = {};
};
BOOST_DESCRIBE_STRUCT(PlanItemStartRequest, (), (model, title))

} // namespace zuvex::V2
