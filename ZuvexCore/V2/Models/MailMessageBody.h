#pragma once

#include "ZuvexCore/V2/Models/V2Record.h"

#include <QString>

#include <optional>

namespace zuvex::V2 {

//! The content of a message: always as plain text, as HTML when it has that form.
struct MailMessageBody
{
    QString text;
    std::optional<QString> html = {};
};
BOOST_DESCRIBE_STRUCT(MailMessageBody, (), (text, html))

} // namespace zuvex::V2
