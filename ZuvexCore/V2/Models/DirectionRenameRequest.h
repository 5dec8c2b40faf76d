#pragma once

#include "ZuvexCore/V2/Models/V2Record.h"

#include <QString>

namespace zuvex::V2 {

//! The body that renames one direction of a project.
struct DirectionRenameRequest
{
    QString from;
    QString to;
};
BOOST_DESCRIBE_STRUCT(DirectionRenameRequest, (), (from, to))

} // namespace zuvex::V2
