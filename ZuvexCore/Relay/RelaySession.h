#pragma once

#include "ZuvexCore/Relay/PermissionMode.h"
#include "ZuvexCore/Relay/SessionState.h"
#include "ZuvexCore/Support/Json.h"

#include <QString>

#include <optional>

namespace zuvex {

//! One chat (agent session) as the console lists it.
struct RelaySession
{
    QString id;
    QString projectId;
    std::optional<QString> title;
    SessionState state = SessionState::idle;
    PermissionMode permissionMode = PermissionMode::default_;
    std::optional<QString> model;  //!< absent or empty: the console's default
    std::optional<QString> effort; //!< absent or empty: the console's default
    qint64 lastSeq = 0;
    qint64 eventCount = 0;
    qint64 pendingPermissions = 0;
    bool pinned = false;
    bool isRemote = false;
    std::optional<QString> machine;
    double createdAt = 0;
    double updatedAt = 0;

    //! A chat running in a terminal on the owner's machine is only watched from here.
    bool isReadOnly() const { return isRemote; }

    bool operator==(const RelaySession&) const = default;
};
BOOST_DESCRIBE_STRUCT(RelaySession, (),
                      (id, projectId, title, state, permissionMode, model, effort, lastSeq, eventCount,
                       pendingPermissions, pinned, isRemote, machine, createdAt, updatedAt))

} // namespace zuvex
