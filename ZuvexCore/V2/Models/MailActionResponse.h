#pragma once

#include "ZuvexCore/Support/Json.h"

#include <QString>

#include <optional>

namespace zuvex::V2 {

//! The answer of setting marks on a message or moving it.
struct MailActionResponse
{
    bool ok = false; // also true when nothing needed doing
    std::optional<QString> message = {};

    bool operator==(const MailActionResponse&) const = default;
};
BOOST_DESCRIBE_STRUCT(MailActionResponse, (), (ok, message))

} // namespace zuvex::V2
