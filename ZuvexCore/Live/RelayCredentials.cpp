#include "ZuvexCore/Live/RelayCredentials.h"

#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace zuvex {

QByteArray RelayCredentials::toJson() const
{
    // QJsonObject sorts its keys, so the object is written by hand to keep the field order.
    QByteArray out = "{\"endpoint\":";
    out += json::serialize(json::encode(endpoint));
    out += ",\"token\":";
    out += json::serialize(QJsonValue(token));
    out += ",\"deviceId\":";
    out += json::serialize(QJsonValue(deviceId));
    out += '}';
    return out;
}

std::optional<RelayCredentials> RelayCredentials::fromJson(const QByteArray& text)
{
    try {
        return json::decodeBytes<RelayCredentials>(text);
    } catch (const JsonDecodeError&) {
        return std::nullopt;
    }
}

RelayCredentials JsonCodec<RelayCredentials>::decode(const QJsonValue& v, JsonOptions)
{
    if (!v.isObject())
        json::detail::fail("expected an object");
    const QJsonObject object = v.toObject();
    return RelayCredentials{json::decodeMember<RelayEndpoint>(object, "endpoint"),
                            json::decodeMember<QString>(object, "token"),
                            json::decodeMember<QString>(object, "deviceId")};
}

QJsonValue JsonCodec<RelayCredentials>::encode(const RelayCredentials& credentials)
{
    return QJsonObject{{u"endpoint"_s, json::encode(credentials.endpoint)},
                       {u"token"_s, credentials.token},
                       {u"deviceId"_s, credentials.deviceId}};
}

} // namespace zuvex
