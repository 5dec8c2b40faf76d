#pragma once

#include "ZuvexCore/V2/Models/BreakdownFile.h"
#include "ZuvexCore/V2/Models/BreakdownPart.h"
#include "ZuvexCore/V2/Models/BreakdownTopic.h"

#include <QList>
#include <QString>

#include <optional>

namespace zuvex::V2 {

//! Where a session's tokens went: by kind of content, by topic and by file.
struct SessionBreakdown
{
    //! The stretch counted: since the last compaction (what the memory holds now) or all of it.
    enum class Scope { sinceCompact, all, unknown };
    ZUVEX_V2_NESTED_ENUM(Scope, sinceCompact, all, unknown)

    QString sessionId;
    QString transcriptId;
    Scope scope = Scope::unknown;
    double totalK = 0;
    std::optional<double> measuredK; // the memory gauge's figure for the same stretch
    bool compacted = false; // the stretch reaches back before a compaction
    QList<BreakdownPart> parts;
    QList<BreakdownTopic> topics;
    QList<BreakdownFile> files;
    QString analyzedAt;
};
BOOST_DESCRIBE_STRUCT(SessionBreakdown, (),
                      (sessionId, transcriptId, scope, totalK, measuredK, compacted, parts, topics, files, analyzedAt))

} // namespace zuvex::V2
