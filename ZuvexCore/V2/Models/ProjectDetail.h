/*
 * Holds a whole project page as one flat record, from which summary() copies the leading fields
 * into the smaller ProjectSummary. Those fields are direct members here, not a nested summary, so
 * a change to one of them also concerns ProjectSummary and the positional list in summary().
 */
#pragma once

#include "ZuvexCore/V2/Models/ChatSummary.h"
#include "ZuvexCore/V2/Models/HubSection.h"
#include "ZuvexCore/V2/Models/MemoryFact.h"
#include "ZuvexCore/V2/Models/ProjectHistory.h"
#include "ZuvexCore/V2/Models/ProjectRules.h"
#include "ZuvexCore/V2/Models/ProjectSummary.h"
#include "ZuvexCore/V2/Models/ServiceChat.h"

#include <QList>
#include <QString>

#include <optional>

namespace zuvex::V2 {

//! The whole project page: the summary's fields, held directly, then the project's contents.
struct ProjectDetail
{
    QString id;
    QString name;
    ColorToken color = ColorToken::unknown;
    double weekSharePercent = 0;
    ProjectState state = ProjectState::unknown;
    // Being optional, it keeps an absent count apart from 0 days.
    std::optional<qint64> quietDays;
    std::optional<QString> path;
    QString about;
    std::optional<QString> hubSlug;
    QList<QString> directions;
    ProjectCounts counts;
    QList<ChatSummary> chats;
    QList<ServiceChat> serviceChats;
    QList<MemoryFact> memory;
    ProjectRules rules;
    ProjectHistory history;
    QList<HubSection> hub;

    //! The first eleven fields, unchanged.
    ProjectSummary summary() const;
};
// A new field must be named here as well, or reflection over the struct will miss it.
BOOST_DESCRIBE_STRUCT(ProjectDetail, (),
                      (id, name, color, weekSharePercent, state, quietDays, path, about, hubSlug, directions, counts,
                       chats, serviceChats, memory, rules, history, hub))

} // namespace zuvex::V2
