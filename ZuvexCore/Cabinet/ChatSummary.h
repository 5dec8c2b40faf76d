#pragma once

#include "ZuvexCore/Relay/SessionState.h"
#include "ZuvexCore/Support/Json.h"

#include <QString>

#include <optional>

namespace zuvex {

// The optionals are initialised so that a chat built locally from its id and title alone
// (a task's chat missing from the cached list) needs no empty braces for the rest.
//! A saved chat of a project as its lists show it; its id names the chat's agent session.
struct ChatSummary
{
    QString id;
    std::optional<QString> title = std::nullopt;
    std::optional<QString> folder = std::nullopt; //!< the id of the ChatFolder holding the chat
    std::optional<QString> preview = std::nullopt;
    std::optional<double> updatedAt = std::nullopt; //!< ms since 1970
    std::optional<bool> open = std::nullopt;
    std::optional<SessionState> state = std::nullopt;

    bool operator==(const ChatSummary&) const = default;
};
BOOST_DESCRIBE_STRUCT(ChatSummary, (), (id, title, folder, preview, updatedAt, open, state))

} // namespace zuvex
