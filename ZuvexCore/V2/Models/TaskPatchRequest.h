#pragma once

#include "ZuvexCore/V2/Models/FeatureTaskStatus.h"

#include <QString>

#include <optional>

namespace zuvex::V2 {

//! A partial update of one task of a feature: only the present fields are sent.
struct TaskPatchRequest
{
    std::optional<FeatureTaskStatus> status = {};
    std::optional<double> costPercent = {};
    std::optional<QString> title = {};
};
BOOST_DESCRIBE_STRUCT(TaskPatchRequest, (), (status, costPercent, title))

} // namespace zuvex::V2
