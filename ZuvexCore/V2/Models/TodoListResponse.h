#pragma once

#include "ZuvexCore/V2/Models/Todo.h"

#include <QList>

namespace zuvex::V2 {

//! The answer of the to-do list.
struct TodoListResponse
{
    QList<Todo> todos;
};
BOOST_DESCRIBE_STRUCT(TodoListResponse, (), (todos))

} // namespace zuvex::V2
