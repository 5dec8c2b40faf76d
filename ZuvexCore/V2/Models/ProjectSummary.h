/*
 * Holds one project's listing data as a plain record, whose described fields drive the equality
 * and hashing in V2Record.h.
 */
#pragma once

#include "ZuvexCore/V2/Models/ColorToken.h"
#include "ZuvexCore/V2/Models/ProjectCounts.h"
#include "ZuvexCore/V2/Models/ProjectState.h"

#include <QList>
#include <QString>

#include <optional>

namespace zuvex::V2 {

//! One row of the project list.
struct ProjectSummary
{
    QString id;
    QString name;
    ColorToken color = ColorToken::unknown;
    double weekSharePercent = 0;
    ProjectState state = ProjectState::unknown;
    std::optional<qint64> quietDays;
    std::optional<QString> path;
    QString about; // may be empty
    std::optional<QString> hubSlug;
    QList<QString> directions;
    ProjectCounts counts;
};
// A field left out of this list is ignored by == and qHash, so two rows differing only there would
// compare equal.
BOOST_DESCRIBE_STRUCT(ProjectSummary, (),
                      (id, name, color, weekSharePercent, state, quietDays, path, about, hubSlug, directions, counts))

} // namespace zuvex::V2
