#pragma once

#include "ZuvexCore/Support/Json.h"

#include <QString>

#include <optional>

namespace zuvex {

//! One entry of a project directory listing.
struct TreeEntry
{
    QString name;
    QString rel; //!< passed back unchanged to list a directory or read a file
    bool dir = false;
    std::optional<qint64> size;
    std::optional<bool> heavy; //!< drawn dimmed; opens like any other entry

    QString id() const { return rel; }

    bool operator==(const TreeEntry&) const = default;
};
BOOST_DESCRIBE_STRUCT(TreeEntry, (), (name, rel, dir, size, heavy))

} // namespace zuvex
