#pragma once

#include "ZuvexCore/Support/Json.h"

#include <QList>
#include <QString>

#include <optional>

namespace zuvex {

//! A task of a project with the chats that worked on it.
struct ProjectTask
{
    QString id;
    QString title;
    QString status; //!< the task calls set "open" or "done"
    QString summary;
    QString remaining;
    QList<QString> chats;
    double createdAt = 0; //!< ms since 1970
    double updatedAt = 0; //!< ms since 1970
    QString file;
    std::optional<QString> author;

    bool isDone() const { return status == QLatin1StringView("done"); }

    bool operator==(const ProjectTask&) const = default;
};
BOOST_DESCRIBE_STRUCT(ProjectTask, (), (id, title, status, summary, remaining, chats, createdAt, updatedAt, file, author))

} // namespace zuvex
