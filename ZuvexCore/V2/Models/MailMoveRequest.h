#pragma once

#include "ZuvexCore/Support/Json.h"

#include <QString>

namespace zuvex::V2 {

//! The body that moves a message into a folder, named by its id or by a folder role's raw value.
struct MailMoveRequest
{
    QString to;

    bool operator==(const MailMoveRequest&) const = default;
};
BOOST_DESCRIBE_STRUCT(MailMoveRequest, (), (to))

} // namespace zuvex::V2
