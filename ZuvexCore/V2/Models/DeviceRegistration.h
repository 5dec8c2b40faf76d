#pragma once

#include "ZuvexCore/V2/Models/DevicePlatform.h"

#include <QString>

#include <optional>

namespace zuvex::V2 {

//! This device's registration for pushes; a device without a push token sends null for it.
struct DeviceRegistration
{
    QString bundleId;
    DevicePlatform platform = DevicePlatform::unknown;
    std::optional<QString> apnsToken = {};
    std::optional<QString> apnsEnvironment = {};
};
BOOST_DESCRIBE_STRUCT(DeviceRegistration, (), (bundleId, platform, apnsToken, apnsEnvironment))

} // namespace zuvex::V2

namespace zuvex {

template<>
struct JsonFields<V2::DeviceRegistration>
{
    static constexpr std::string_view writeNull[] = {"apnsToken"};
};

} // namespace zuvex
