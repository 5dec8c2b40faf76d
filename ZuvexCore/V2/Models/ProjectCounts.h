#pragma once

#include "ZuvexCore/V2/Models/V2Record.h"

namespace zuvex::V2 {

//! A project's counters.
struct ProjectCounts
{
    qint64 openFeatures = 0;
    qint64 shelf = 0; // to-dos on the shelf
    qint64 chats = 0;
    qint64 hubLinks = 0;
};
BOOST_DESCRIBE_STRUCT(ProjectCounts, (), (openFeatures, shelf, chats, hubLinks))

} // namespace zuvex::V2
