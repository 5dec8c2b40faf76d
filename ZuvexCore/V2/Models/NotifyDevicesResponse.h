#pragma once

#include "ZuvexCore/V2/Models/NotifyDevice.h"

#include <QList>
#include <QString>

namespace zuvex::V2 {

//! Every device registered for pushes, and which of them a notification would reach now.
struct NotifyDevicesResponse
{
    QList<NotifyDevice> devices;
    QList<QString> targetDeviceIds;
};
BOOST_DESCRIBE_STRUCT(NotifyDevicesResponse, (), (devices, targetDeviceIds))

} // namespace zuvex::V2
