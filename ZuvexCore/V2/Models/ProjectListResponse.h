#pragma once

#include "ZuvexCore/V2/Models/ProjectSummary.h"

#include <QList>

namespace zuvex::V2 {

//! The answer of the project list.
struct ProjectListResponse
{
    QList<ProjectSummary> projects;
};
BOOST_DESCRIBE_STRUCT(ProjectListResponse, (), (projects))

} // namespace zuvex::V2
