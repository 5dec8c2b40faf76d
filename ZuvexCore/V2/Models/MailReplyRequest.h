#pragma once

#include "ZuvexCore/Support/Json.h"

#include <QString>

namespace zuvex::V2 {

//! The body of a reply to a message.
struct MailReplyRequest
{
    QString text;

    bool operator==(const MailReplyRequest&) const = default;
};
BOOST_DESCRIBE_STRUCT(MailReplyRequest, (), (text))

} // namespace zuvex::V2
