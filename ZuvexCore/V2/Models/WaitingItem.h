#pragma once

#include "ZuvexCore/V2/Models/ScreenLink.h"
#include "ZuvexCore/V2/Models/WaitingKind.h"

#include <QString>

#include <optional>

namespace zuvex::V2 {

//! One thing that waits for the owner, with the screen that deals with it.
struct WaitingItem
{
    QString id;
    WaitingKind kind = WaitingKind::unknown;
    QString title;
    QString subtitle;
    std::optional<QString> projectId = {};
    QString actionLabel;
    ScreenLink link;
    std::optional<bool> urgent = {};
    std::optional<QString> since = {};
};
BOOST_DESCRIBE_STRUCT(WaitingItem, (), (id, kind, title, subtitle, projectId, actionLabel, link, urgent, since))

} // namespace zuvex::V2
