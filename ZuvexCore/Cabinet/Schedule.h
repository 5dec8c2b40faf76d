#pragma once

#include "ZuvexCore/Support/Json.h"

#include <QString>

#include <optional>

namespace zuvex {

//! A standing order the console runs by itself: a prompt in a project, daily or every few minutes.
struct Schedule
{
    QString id;
    QString project;
    QString prompt;
    QString kind; //!< "daily" or "interval"; any other text is kept as sent
    std::optional<QString> time;
    std::optional<qint64> minutes;
    bool enabled = false;

    //! When the schedule runs, in words; an unknown kind comes back as itself.
    QString rhythm() const;

    bool operator==(const Schedule&) const = default;
};
BOOST_DESCRIBE_STRUCT(Schedule, (), (id, project, prompt, kind, time, minutes, enabled))

} // namespace zuvex
