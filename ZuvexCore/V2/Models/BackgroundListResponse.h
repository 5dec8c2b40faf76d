#pragma once

#include "ZuvexCore/V2/Models/BackgroundProcess.h"

#include <QList>

namespace zuvex::V2 {

//! The answer of the list of background processes; its key is "processes".
struct BackgroundListResponse
{
    QList<BackgroundProcess> processes;
};
BOOST_DESCRIBE_STRUCT(BackgroundListResponse, (), (processes))

} // namespace zuvex::V2
