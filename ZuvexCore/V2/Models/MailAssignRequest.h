#pragma once

#include "ZuvexCore/Support/Json.h"

#include <QString>

#include <optional>

namespace zuvex::V2 {

//! The body that hands a message to the dispatcher as new work.
struct MailAssignRequest
{
    std::optional<QString> projectId = {};
    std::optional<QString> note = {};

    bool operator==(const MailAssignRequest&) const = default;
};
BOOST_DESCRIBE_STRUCT(MailAssignRequest, (), (projectId, note))

} // namespace zuvex::V2
