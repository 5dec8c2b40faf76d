#pragma once

#include "ZuvexCore/Relay/SessionState.h"
#include "ZuvexCore/Support/Json.h"

#include <QString>

#include <optional>

namespace zuvex {

//! A saved chat of a project as its lists show it; its id names the chat's agent session.
struct ChatSummary
{
    QString id;
    std::optional<QString> title;
    std::optional<QString> folder; //!< the id of the ChatFolder holding the chat
    std::optional<QString> preview;
    std::optional<double> updatedAt; //!< ms since 1970
    std::optional<bool> open;
    std::optional<SessionState> state;

    bool operator==(const ChatSummary&) const = default;
};
BOOST_DESCRIBE_STRUCT(ChatSummary, (), (id, title, folder, preview, updatedAt, open, state))

} // namespace zuvex
