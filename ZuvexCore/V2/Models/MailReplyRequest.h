#pragma once

#include "ZuvexCore/V2/Models/V2Record.h"

#include <QString>

namespace zuvex::V2 {

//! The body of a reply to a message.
struct MailReplyRequest
{
    QString text;
};
BOOST_DESCRIBE_STRUCT(MailReplyRequest, (), (text))

} // namespace zuvex::V2
