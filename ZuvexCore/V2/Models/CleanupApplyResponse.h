#pragma once

#include "ZuvexCore/V2/Models/V2Record.h"

#include <QList>
#include <QString>

namespace zuvex::V2 {

//! What applying one suggestion did or, on a dry run, would do.
struct CleanupApplyResponse
{
    QString id;
    bool applied = false;
    bool dryRun = false;
    QList<QString> wouldDo;
    QString message;
};
BOOST_DESCRIBE_STRUCT(CleanupApplyResponse, (), (id, applied, dryRun, wouldDo, message))

} // namespace zuvex::V2
