#pragma once

#include "ZuvexCore/V2/Models/ModelFamily.h"
#include "ZuvexCore/V2/Models/PlanFile.h"

#include <QList>
#include <QString>

namespace zuvex::V2 {

//! One brief of a feature's plan, not yet started.
struct PlannedTask
{
    QString title;
    QString brief;
    double briefSizeK = 0;
    ModelFamily model = ModelFamily::unknown;
    QList<PlanFile> files;
    QList<QString> extras;
};
BOOST_DESCRIBE_STRUCT(PlannedTask, (), (title, brief, briefSizeK, model, files, extras))

} // namespace zuvex::V2
