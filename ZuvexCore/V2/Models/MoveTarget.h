#pragma once

#include "ZuvexCore/V2/Models/V2Enum.h"

#include <QString>

#include <optional>

namespace zuvex::V2 {

//! The file a move writes the old session's summary into.
struct MoveTarget
{
    enum class Kind { feature, task, unknown };
    ZUVEX_V2_NESTED_ENUM(Kind, feature, task, unknown)

    Kind kind = Kind::unknown;
    QString path;
    std::optional<QString> featureId;
    std::optional<QString> todoId;
};
BOOST_DESCRIBE_STRUCT(MoveTarget, (), (kind, path, featureId, todoId))

} // namespace zuvex::V2
