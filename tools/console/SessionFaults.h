#pragma once

#include <QList>
#include <QSet>

#include <optional>
#include <utility>

namespace zuvex::console {

enum class CloseMode {
    Clean, //!< a WebSocket close handshake
    Abort, //!< the TCP connection is cut
};

//! Faults of one session's WebSocket stream; they apply to every socket of the session, open or later.
struct SessionFaults
{
    std::optional<int> closeAfterFrames;
    CloseMode closeMode = CloseMode::Clean;
    std::optional<int> silentAfterFrames;
    QSet<qint64> duplicateSeqs;
    QSet<qint64> skipSeqs;
    QList<std::pair<qint64, qint64>> swaps; //!< (earlier, later): the earlier frame goes out right after the later one
    int refuseStatus = 0;
    int refuseRemaining = 0;                //!< -1: every handshake
};

} // namespace zuvex::console
