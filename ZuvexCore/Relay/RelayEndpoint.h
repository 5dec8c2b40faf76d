#pragma once

#include "ZuvexCore/Support/Json.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace zuvex {

//! One item of a request's query: a name and, unless it is a bare flag, a value.
struct QueryItem
{
    QString name;
    std::optional<QString> value;

    bool operator==(const QueryItem&) const = default;
};

//! The console's base URL, made from the address the user types.
class RelayEndpoint
{
public:
    //! Takes the URL as it is, without the checks of fromAddress (stored endpoints).
    explicit RelayEndpoint(QUrl baseURL);

    //! The endpoint for a typed address, or nothing when the text is no usable address.
    static std::optional<RelayEndpoint> fromAddress(const QString& address);

    const QUrl& baseURL() const { return m_baseURL; }

    //! The URL of a request: the path below the base path, encoded with the path set, and the
    //! query items in order. Never fails: gives baseURL when no URL can be built.
    QUrl url(const QString& path, const QList<QueryItem>& query = {}) const;
    //! The base URL with ws (for http) or wss (for everything else).
    QUrl webSocketURL() const;

    //! An identifier as path text: percent-encoded with the path set, so "/" stays and "%" becomes
    //! %25; a segment that is exactly "." or ".." is encoded too, so no id climbs to another route.
    static QString encodePathId(const QString& id);
    //! The query value encoding: the query set without "+", "&" and "=".
    static QString encodeQueryValue(const QString& value);

    bool operator==(const RelayEndpoint& other) const;

private:
    QUrl m_baseURL;
};

size_t qHash(const RelayEndpoint& endpoint, size_t seed = 0) noexcept;

//! Stored as {"baseURL": "<absolute URL text>"}.
template<>
struct JsonCodec<RelayEndpoint>
{
    static RelayEndpoint decode(const QJsonValue& v, JsonOptions = {});
    static QJsonValue encode(const RelayEndpoint& endpoint);
};

} // namespace zuvex
