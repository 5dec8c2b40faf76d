#pragma once

#include "ZuvexCore/V2/Models/V2Enum.h"

#include <QString>

#include <optional>

namespace zuvex::V2 {

//! Where a to-do came from.
struct TodoSource
{
    enum class Kind { task, chat, feature, unknown };
    ZUVEX_V2_NESTED_ENUM(Kind, task, chat, feature, unknown)

    Kind kind = Kind::unknown;
    QString label; // shown as is
    std::optional<QString> featureId; // writers require it for a feature
    std::optional<QString> sessionId; // writers require it for a chat
};
BOOST_DESCRIBE_STRUCT(TodoSource, (), (kind, label, featureId, sessionId))

} // namespace zuvex::V2
