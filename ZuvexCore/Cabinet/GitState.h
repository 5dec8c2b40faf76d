#pragma once

#include "ZuvexCore/Relay/JSONValue.h"
#include "ZuvexCore/Support/Json.h"

#include <QList>
#include <QString>

#include <optional>

namespace zuvex {

//! The Git state of a project directory; the other fields mean something only when isGit.
struct GitState
{
    bool isGit = false;
    std::optional<QString> branch;
    std::optional<QList<JSONValue>> changes; //!< one element per uncommitted change; only the count is used
    std::optional<qint64> ahead;
    std::optional<qint64> behind;
    std::optional<QString> github; //!< the repository's address on GitHub

    bool operator==(const GitState&) const = default;
};
BOOST_DESCRIBE_STRUCT(GitState, (), (isGit, branch, changes, ahead, behind, github))

} // namespace zuvex
