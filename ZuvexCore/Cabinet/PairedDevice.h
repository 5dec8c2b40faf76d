#pragma once

#include "ZuvexCore/Support/Json.h"

#include <QString>

#include <optional>

namespace zuvex {

//! A device signed in to the console under the owner's account.
struct PairedDevice
{
    QString id;
    QString name;
    std::optional<double> lastSeenAt; //!< ms since 1970
    std::optional<double> createdAt;  //!< ms since 1970

    bool operator==(const PairedDevice&) const = default;
};
BOOST_DESCRIBE_STRUCT(PairedDevice, (), (id, name, lastSeenAt, createdAt))

} // namespace zuvex
