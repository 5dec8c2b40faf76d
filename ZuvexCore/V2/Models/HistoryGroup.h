/*
 * Gathers the commits of one feature, with its dates kept as text; reflection sees a field only if
 * the describe list below names it.
 */
#pragma once

#include "ZuvexCore/V2/Models/CommitEntry.h"

#include <QList>
#include <QString>

#include <optional>

namespace zuvex::V2 {

//! The commits of one feature.
struct HistoryGroup
{
    QString featureId;
    std::optional<QString> title;
    std::optional<QString> branch;
    QString firstDate;
    QString lastDate;
    QList<CommitEntry> commits;
};
BOOST_DESCRIBE_STRUCT(HistoryGroup, (), (featureId, title, branch, firstDate, lastDate, commits))

} // namespace zuvex::V2
