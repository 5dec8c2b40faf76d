#pragma once

#include "ZuvexCore/V2/Models/V2Record.h"

#include <QString>

#include <optional>

namespace zuvex::V2 {

//! One task of a feature that is running now.
struct RunningTask
{
    QString featureId;
    QString taskId;
    QString projectId;
    QString title;
    QString featureTitle;
    std::optional<qint64> minutes = {};
    double costPercent = 0;

    //! The identity in lists; the console sends no id of its own, so it is never coded.
    const QString& id() const { return taskId; }
};
BOOST_DESCRIBE_STRUCT(RunningTask, (), (featureId, taskId, projectId, title, featureTitle, minutes, costPercent))

} // namespace zuvex::V2
