#pragma once

#include "ZuvexCore/V2/Models/DispatchKind.h"

#include <QString>

#include <optional>

namespace zuvex::V2 {

//! One item dispatched lately, identified in lists by its `itemId`.
struct DispatchRecentItem
{
    QString dispatchId;
    QString itemId;
    QString title;
    DispatchKind kind = DispatchKind::unknown;
    std::optional<QString> projectId = {};
    std::optional<QString> projectName = {};
    QString createdAt;
};
BOOST_DESCRIBE_STRUCT(DispatchRecentItem, (), (dispatchId, itemId, title, kind, projectId, projectName, createdAt))

} // namespace zuvex::V2
