#pragma once

#include "ZuvexCore/V2/Models/DispatchRecentItem.h"

#include <QList>

namespace zuvex::V2 {

//! The items dispatched lately, in the console's order.
struct DispatchRecentResponse
{
    QList<DispatchRecentItem> items;
};
BOOST_DESCRIBE_STRUCT(DispatchRecentResponse, (), (items))

} // namespace zuvex::V2
