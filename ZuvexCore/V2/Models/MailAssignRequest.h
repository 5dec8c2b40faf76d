#pragma once

#include "ZuvexCore/V2/Models/V2Record.h"

#include <QString>

#include <optional>

namespace zuvex::V2 {

//! The body that hands a message to the dispatcher as new work.
struct MailAssignRequest
{
    std::optional<QString> projectId = {};
    std::optional<QString> note = {};
};
BOOST_DESCRIBE_STRUCT(MailAssignRequest, (), (projectId, note))

} // namespace zuvex::V2
