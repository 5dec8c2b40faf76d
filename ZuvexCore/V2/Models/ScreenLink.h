#pragma once

#include "ZuvexCore/V2/Models/V2Record.h"

#include <QString>

#include <optional>

namespace zuvex::V2 {

//! A link to one screen of the client, with the identifiers of what that screen shows.
struct ScreenLink
{
    QString screen; // chosen by the server; not restricted here
    std::optional<QString> projectId;
    std::optional<QString> featureId;
    std::optional<QString> taskId;
    std::optional<QString> todoId;
    std::optional<QString> decisionId;
    std::optional<QString> backgroundId;
    std::optional<QString> messageId;
    std::optional<QString> sessionId;
    std::optional<QString> requestId;
};
BOOST_DESCRIBE_STRUCT(ScreenLink, (),
                      (screen, projectId, featureId, taskId, todoId, decisionId, backgroundId, messageId,
                       sessionId, requestId))

} // namespace zuvex::V2
