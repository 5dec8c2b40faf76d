#pragma once

#include "ZuvexCore/V2/Models/V2Record.h"

#include <QString>

namespace zuvex::V2 {

//! The body that moves a message into a folder, named by its id or by a folder role's raw value.
struct MailMoveRequest
{
    QString to;
};
BOOST_DESCRIBE_STRUCT(MailMoveRequest, (), (to))

} // namespace zuvex::V2
