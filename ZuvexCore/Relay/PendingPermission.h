#pragma once

#include "ZuvexCore/Relay/JSONValue.h"
#include "ZuvexCore/Relay/ToolDisplay.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace zuvex {

//! One permission request of the agent waiting for the user's decision.
struct PendingPermission
{
    QString requestId; //!< sent back with the decision
    QString toolName;
    std::optional<ToolDisplay> display;
    JSONValue input;
    QDateTime askedAt;

    const QString& id() const { return requestId; }
    bool operator==(const PendingPermission&) const = default;
};
BOOST_DESCRIBE_STRUCT(PendingPermission, (), (requestId, toolName, display, input, askedAt))

} // namespace zuvex
