#pragma once

#include "ZuvexCore/V2/Models/V2Record.h"

namespace zuvex::V2 {

//! The to-do settings: untouched for this many days (1 to 365), a to-do counts as abandoned.
struct TodoSettings
{
    qint64 abandonDays = 0;
};
BOOST_DESCRIBE_STRUCT(TodoSettings, (), (abandonDays))

} // namespace zuvex::V2
