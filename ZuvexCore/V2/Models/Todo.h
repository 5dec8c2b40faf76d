#pragma once

#include "ZuvexCore/V2/Models/TodoPlace.h"
#include "ZuvexCore/V2/Models/TodoSource.h"

#include <QString>

#include <optional>

namespace zuvex::V2 {

//! A piece of work of a project placed on one of four lists. Days travel as text.
struct Todo
{
    QString id;
    QString projectId;
    QString title;
    QString createdAt;
    QString touchedAt;
    std::optional<QString> doneSummary;
    std::optional<QString> leftSummary;
    TodoPlace place = TodoPlace::unknown;
    std::optional<QString> dueDate; // only for a scheduled to-do
    bool waitingForOwner = false;
    bool abandoned = false; // left untouched for too long; touching clears it
    TodoSource source;
};
BOOST_DESCRIBE_STRUCT(Todo, (),
                      (id, projectId, title, createdAt, touchedAt, doneSummary, leftSummary, place, dueDate,
                       waitingForOwner, abandoned, source))

} // namespace zuvex::V2
