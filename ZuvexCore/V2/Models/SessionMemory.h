#pragma once

#include "ZuvexCore/V2/Models/MemoryLevel.h"
#include "ZuvexCore/V2/Models/SessionMove.h"

#include <QString>

#include <optional>

namespace zuvex::V2 {

//! The memory gauge of one session, as the console measured it; `level` is the console's and is
//! never derived here from `percent`.
struct SessionMemory
{
    QString sessionId;
    std::optional<QString> transcriptId;
    double usedK = 0;
    double limitK = 0;
    double percent = 0;
    double warnPercent = 0;
    MemoryLevel level = MemoryLevel::unknown;
    std::optional<double> windowK;
    std::optional<QString> model;
    std::optional<QString> measuredAt;
    std::optional<QString> movedTo; // the fresh session this one was moved into
    std::optional<QString> movedFrom; // the session moved into this one
    std::optional<SessionMove> move;
};
BOOST_DESCRIBE_STRUCT(SessionMemory, (),
                      (sessionId, transcriptId, usedK, limitK, percent, warnPercent, level, windowK, model, measuredAt,
                       movedTo, movedFrom, move))

} // namespace zuvex::V2
