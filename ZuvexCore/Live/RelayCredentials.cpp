/*
 * Turns the credentials into JSON bytes and back; a decoding error becomes an empty result, while
 * other exceptions pass through.
 */
#include "ZuvexCore/Live/RelayCredentials.h"

namespace zuvex {

QByteArray RelayCredentials::toJson() const
{
    return json::encodeBytes(*this);
}

std::optional<RelayCredentials> RelayCredentials::fromJson(const QByteArray& text)
{
    try {
        return json::decodeBytes<RelayCredentials>(text);
    } catch (const JsonDecodeError&) {
        return std::nullopt;
    }
}

} // namespace zuvex
