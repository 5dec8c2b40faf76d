#pragma once

#include "ZuvexCore/V2/Models/FeatureCard.h"
#include "ZuvexCore/V2/Models/FeatureCheck.h"
#include "ZuvexCore/V2/Models/FeatureMessage.h"
#include "ZuvexCore/V2/Models/FeatureState.h"
#include "ZuvexCore/V2/Models/FeatureTask.h"
#include "ZuvexCore/V2/Models/TaskPlan.h"

#include <QList>
#include <QString>

#include <optional>

namespace zuvex::V2 {

//! A unit of planned work inside a project, with its card, tasks, plan, checks and discussion.
struct Feature
{
    struct Draft; // the changeable part; defined with the demo data source, its only user

    QString id;
    QString projectId;
    QString direction; // empty when the feature belongs to no direction
    QString title;
    FeatureState state = FeatureState::unknown;
    double costPercent = 0;
    qint64 daysInWork = 0;
    double contextK = 0;
    double contextLimitK = 0;
    std::optional<QString> previewPath;
    FeatureCard card;
    QList<FeatureTask> tasks; // oldest first
    std::optional<TaskPlan> plan; // absent when nothing is left to start
    QList<FeatureCheck> checks;
    QList<FeatureMessage> messages; // oldest first
    std::optional<QString> note;
    std::optional<QString> leadSessionId;
};
BOOST_DESCRIBE_STRUCT(Feature, (),
                      (id, projectId, direction, title, state, costPercent, daysInWork, contextK, contextLimitK,
                       previewPath, card, tasks, plan, checks, messages, note, leadSessionId))

} // namespace zuvex::V2
