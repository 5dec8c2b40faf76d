#pragma once

#include "ZuvexCore/Support/Json.h"

#include <QString>

namespace zuvex {

//! One note file of a project.
struct ProjectDoc
{
    QString name;
    QString rel; //!< the path inside the project folder; what the document calls take
    qint64 size = 0;
    double updatedAt = 0; //!< ms since 1970
    QString title;

    QString id() const { return rel; }
    //! The project's memory document, edited through the memory calls; only at the project root.
    bool isMemory() const { return rel == QLatin1StringView("CLAUDE.md"); }

    bool operator==(const ProjectDoc&) const = default;
};
BOOST_DESCRIBE_STRUCT(ProjectDoc, (), (name, rel, size, updatedAt, title))

} // namespace zuvex
