/*
 * Plain value record of a project, compared member by member and described to Boost so that
 * generic code can walk its members.
 */
#pragma once

#include "ZuvexCore/Support/Json.h"

#include <QString>

#include <optional>

namespace zuvex {

//! One project as the console lists it.
struct RelayProject
{
    QString id;
    QString name;
    QString path;
    std::optional<QString> branch;
    bool isGit = false;
    bool pinned = false;
    bool archived = false;
    std::optional<QString> note;
    bool isDirty = false;
    bool isRemote = false;
    std::optional<QString> machine;
    std::optional<double> updatedAt;
    qint64 sessionCount = 0;
    qint64 activeSessionCount = 0;

    bool operator==(const RelayProject&) const = default;
};
// A new member must be added to this list by hand. The defaulted comparison picks it up by itself,
// but code that walks the description would not see it.
BOOST_DESCRIBE_STRUCT(RelayProject, (),
                      (id, name, path, branch, isGit, pinned, archived, note, isDirty, isRemote, machine, updatedAt,
                       sessionCount, activeSessionCount))

} // namespace zuvex
