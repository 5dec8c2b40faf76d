#pragma once

#include "ZuvexCore/V2/Models/TodoPlace.h"

#include <QString>

#include <optional>

namespace zuvex::V2 {

//! The body that moves a to-do to another list.
struct TodoMoveRequest
{
    TodoPlace place = TodoPlace::unknown;
    std::optional<QString> dueDate = {}; // YYYY-MM-DD; goes with "scheduled"
};
BOOST_DESCRIBE_STRUCT(TodoMoveRequest, (), (place, dueDate))

} // namespace zuvex::V2
