#pragma once

#include "ZuvexCore/V2/Models/TodoPlace.h"
#include "ZuvexCore/V2/Models/TodoSource.h"

#include <QString>

#include <optional>
#include <utility>

namespace zuvex::V2 {

//! The body that creates a to-do. Built from the title first, then the other fields in order.
struct TodoCreateRequest
{
    //! What the new to-do came from: a chat names its session, a feature names the feature.
    struct Source
    {
        TodoSource::Kind kind = TodoSource::Kind::unknown;
        std::optional<QString> sessionId = {};
        std::optional<QString> featureId = {};
    };

    TodoCreateRequest() = default;
    explicit TodoCreateRequest(QString title, std::optional<QString> projectId = {},
                               std::optional<TodoPlace> place = {}, std::optional<QString> dueDate = {},
                               std::optional<QString> doneSummary = {}, std::optional<QString> leftSummary = {},
                               std::optional<bool> waitingForOwner = {}, std::optional<Source> source = {})
        : projectId(std::move(projectId)), title(std::move(title)), place(place), dueDate(std::move(dueDate)),
          doneSummary(std::move(doneSummary)), leftSummary(std::move(leftSummary)), waitingForOwner(waitingForOwner),
          source(std::move(source))
    {
    }

    std::optional<QString> projectId;
    QString title;
    std::optional<TodoPlace> place;
    std::optional<QString> dueDate; // YYYY-MM-DD; goes with "scheduled"
    std::optional<QString> doneSummary;
    std::optional<QString> leftSummary;
    std::optional<bool> waitingForOwner;
    std::optional<Source> source;
};
BOOST_DESCRIBE_STRUCT(TodoCreateRequest, (),
                      (projectId, title, place, dueDate, doneSummary, leftSummary, waitingForOwner, source))
BOOST_DESCRIBE_STRUCT(TodoCreateRequest::Source, (), (kind, sessionId, featureId))

} // namespace zuvex::V2
