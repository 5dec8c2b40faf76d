#pragma once

#include "ZuvexCore/V2/Models/DevicePlatform.h"

#include <QString>

namespace zuvex::V2 {

//! One device registered for pushes, identified by `deviceId`.
struct NotifyDevice
{
    QString deviceId;
    QString name;
    DevicePlatform platform = DevicePlatform::unknown;
    QString bundleId;
    bool pushable = false;
    QString lastSeenAt;
    bool present = false;
};
BOOST_DESCRIBE_STRUCT(NotifyDevice, (), (deviceId, name, platform, bundleId, pushable, lastSeenAt, present))

} // namespace zuvex::V2
