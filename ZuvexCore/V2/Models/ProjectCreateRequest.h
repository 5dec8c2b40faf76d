#pragma once

#include "ZuvexCore/V2/Models/V2Record.h"

#include <QString>

#include <optional>

namespace zuvex::V2 {

//! The body that creates a project.
struct ProjectCreateRequest
{
    QString name;
    std::optional<QString> path = {};
    std::optional<QString> about = {};
};
BOOST_DESCRIBE_STRUCT(ProjectCreateRequest, (), (name, path, about))

} // namespace zuvex::V2
