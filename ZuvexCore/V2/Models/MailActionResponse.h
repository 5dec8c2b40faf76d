#pragma once

#include "ZuvexCore/V2/Models/V2Record.h"

#include <QString>

#include <optional>

namespace zuvex::V2 {

//! The answer of setting marks on a message or moving it.
struct MailActionResponse
{
    bool ok = false; // also true when nothing needed doing
    std::optional<QString> message = {};
};
BOOST_DESCRIBE_STRUCT(MailActionResponse, (), (ok, message))

} // namespace zuvex::V2
