#pragma once

#include "ZuvexCore/V2/Models/MemoryFact.h"

#include <QList>

namespace zuvex::V2 {

//! A list of memory facts.
struct MemoryListResponse
{
    QList<MemoryFact> facts;
};
BOOST_DESCRIBE_STRUCT(MemoryListResponse, (), (facts))

} // namespace zuvex::V2
