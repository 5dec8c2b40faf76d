#pragma once

#include "ZuvexCore/V2/Models/PushDelivery.h"

#include <QList>

namespace zuvex::V2 {

//! The answer of a test notification: one outcome per device tried.
struct NotifyTestResponse
{
    QList<PushDelivery> deliveries;
};
BOOST_DESCRIBE_STRUCT(NotifyTestResponse, (), (deliveries))

} // namespace zuvex::V2
