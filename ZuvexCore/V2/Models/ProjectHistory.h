#pragma once

#include "ZuvexCore/V2/Models/CommitEntry.h"
#include "ZuvexCore/V2/Models/HistoryGroup.h"

#include <QList>

#include <optional>

namespace zuvex::V2 {

//! A project's commit history.
struct ProjectHistory
{
    std::optional<qint64> totalCommits;
    std::optional<qint64> weekCommits;
    QList<CommitEntry> commits;
    std::optional<QList<HistoryGroup>> groups;
    std::optional<QList<CommitEntry>> outside; // commits that belong to no group
};
BOOST_DESCRIBE_STRUCT(ProjectHistory, (), (totalCommits, weekCommits, commits, groups, outside))

} // namespace zuvex::V2
