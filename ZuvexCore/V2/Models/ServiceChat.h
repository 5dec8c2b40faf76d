#pragma once

#include "ZuvexCore/V2/Models/V2Record.h"

#include <QString>

namespace zuvex::V2 {

//! One service chat of a project; it has no identifier of its own.
struct ServiceChat
{
    QString title;
    QString lastActiveAt;
};
BOOST_DESCRIBE_STRUCT(ServiceChat, (), (title, lastActiveAt))

} // namespace zuvex::V2
