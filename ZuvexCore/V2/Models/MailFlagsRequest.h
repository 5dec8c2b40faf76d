#pragma once

#include "ZuvexCore/V2/Models/V2Record.h"

#include <optional>

namespace zuvex::V2 {

//! The body that sets a message's marks; an absent mark stays as it is.
struct MailFlagsRequest
{
    std::optional<bool> read = {};
    std::optional<bool> important = {};
};
BOOST_DESCRIBE_STRUCT(MailFlagsRequest, (), (read, important))

} // namespace zuvex::V2
