#pragma once

#include "ZuvexCore/V2/Models/MoveTarget.h"
#include "ZuvexCore/V2/Models/SessionMoveState.h"

#include <QString>

#include <optional>

namespace zuvex::V2 {

//! One move of a session into a fresh session that starts from a summary. Sizes in thousands of
//! tokens, times as text.
struct SessionMove
{
    QString fromSessionId;
    std::optional<QString> toSessionId; // absent until the fresh session exists
    SessionMoveState state = SessionMoveState::unknown;
    MoveTarget target;
    std::optional<QString> summary;
    std::optional<double> addedK;
    double fromK = 0;
    QString startedAt;
    std::optional<QString> finishedAt;
    std::optional<QString> error;
};
BOOST_DESCRIBE_STRUCT(SessionMove, (),
                      (fromSessionId, toSessionId, state, target, summary, addedK, fromK, startedAt, finishedAt, error))

} // namespace zuvex::V2
