#pragma once

#include "ZuvexCore/V2/Models/FeatureTaskStatus.h"
#include "ZuvexCore/V2/Models/ModelFamily.h"

#include <QString>

#include <optional>

namespace zuvex::V2 {

//! One agent task of a feature.
struct FeatureTask
{
    QString id;
    QString title;
    FeatureTaskStatus status = FeatureTaskStatus::unknown;
    double costPercent = 0;
    ModelFamily model = ModelFamily::unknown;
    std::optional<qint64> runningMinutes; // writers clear it unless the task is running
    std::optional<QString> sessionId;
};
BOOST_DESCRIBE_STRUCT(FeatureTask, (), (id, title, status, costPercent, model, runningMinutes, sessionId))

} // namespace zuvex::V2
