#pragma once

#include "ZuvexCore/V2/Models/BackgroundProcess.h"

#include <QList>
#include <QString>

namespace zuvex::V2 {

//! The console's answer to pausing or resuming a background process.
struct BackgroundActionResponse
{
    BackgroundProcess process; // after the action
    QList<QList<QString>> commands; // each command as its list of texts
    bool dryRun = false; // the commands were not actually run
};
BOOST_DESCRIBE_STRUCT(BackgroundActionResponse, (), (process, commands, dryRun))

} // namespace zuvex::V2
