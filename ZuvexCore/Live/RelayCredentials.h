#pragma once

#include "ZuvexCore/Relay/RelayEndpoint.h"
#include "ZuvexCore/Support/Json.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace zuvex {

//! What pairing or sign-in yields and the vault keeps: the console's address, the device token
//! and the console's id of this device.
struct RelayCredentials
{
    // Decoding builds the value before it reads the members; the key itself is required.
    RelayEndpoint endpoint{QUrl()};
    QString token;
    QString deviceId;

    //! The stored form: {"endpoint":{"baseURL":…},"token":…,"deviceId":…}, keys in this order.
    QByteArray toJson() const;
    //! The credentials of stored text, or nothing when it is not JSON or a key is missing, of the
    //! wrong type, or "baseURL" is no valid URL. Other keys are ignored.
    static std::optional<RelayCredentials> fromJson(const QByteArray& text);

    bool operator==(const RelayCredentials&) const = default;
};
BOOST_DESCRIBE_STRUCT(RelayCredentials, (), (endpoint, token, deviceId))

} // namespace zuvex
