#pragma once

#include "ZuvexCore/Support/Json.h"

#include <optional>

namespace zuvex::V2 {

//! The body that sets a message's marks; an absent mark stays as it is.
struct MailFlagsRequest
{
    std::optional<bool> read = {};
    std::optional<bool> important = {};

    bool operator==(const MailFlagsRequest&) const = default;
};
BOOST_DESCRIBE_STRUCT(MailFlagsRequest, (), (read, important))

} // namespace zuvex::V2
