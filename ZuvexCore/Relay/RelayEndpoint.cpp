/*
 * Turns a typed address into a base URL and builds the request URLs on top of it. Identifiers are
 * meant to pass through encodePathId first; url() then encodes the whole path but keeps "%", so
 * the escapes made earlier are not encoded twice. Both steps and the query values share
 * percentEncode and differ only in the characters they keep. When a URL cannot be built, the base
 * URL is returned instead of an error. Equality, hashing and storage all work on the fully encoded
 * text of the base URL.
 */
#include "ZuvexCore/Relay/RelayEndpoint.h"

#include <QHash>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

// Compares ranges by hand because std::isalnum depends on the locale and is undefined for negative
// char values, which UTF-8 bytes can be.
bool isAsciiAlnum(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Percent-encodes every UTF-8 byte outside the letters, digits and `extra`.
QString percentEncode(const QString& text, QLatin1StringView extra)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    const QByteArray utf8 = text.toUtf8();
    QByteArray out;
    out.reserve(utf8.size());
    for (char c : utf8) {
        if (isAsciiAlnum(c) || (c != '\0' && extra.contains(QLatin1Char(c)))) {
            out.append(c);
        } else {
            // Where char is signed, a byte above 0x7F is negative and would index outside hex,
            // hence the cast. For example "é" is the bytes C3 A9 and comes out as "%C3%A9".
            const auto byte = static_cast<unsigned char>(c);
            out.append('%').append(hex[byte >> 4]).append(hex[byte & 0xF]);
        }
    }
    return QString::fromLatin1(out);
}

// The path set plus "%": what a request path keeps as it is.
constexpr QLatin1StringView pathKeeps = "!$%&'()*+,-./:=@_~"_L1;
// The path set without "%": what an identifier keeps as it is.
constexpr QLatin1StringView idKeeps = "!$&'()*+,-./:=@_~"_L1;
// "&", "=" and "+" are missing because they have a meaning of their own inside a query: "a&b=c"
// becomes "a%26b%3Dc".
constexpr QLatin1StringView queryValueKeeps = "!$'()*,-./:;?@_~"_L1;

QString urlText(const QUrl& url)
{
    return url.toString(QUrl::FullyEncoded);
}

} // namespace

RelayEndpoint::RelayEndpoint(QUrl baseURL)
    : m_baseURL(std::move(baseURL))
{
}

std::optional<RelayEndpoint> RelayEndpoint::fromAddress(const QString& address)
{
    QString text = address.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    if (!text.contains("://"_L1))
        text.prepend("https://"_L1);
    while (text.endsWith(u'/'))
        text.chop(1);
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    return RelayEndpoint(url);
}

QUrl RelayEndpoint::url(const QString& path, const QList<QueryItem>& query) const
{
    if (!m_baseURL.isValid())
        return m_baseURL;
    // The path is taken in encoded form, so escapes already in the base address survive being
    // joined and set again.
    QString basePath = m_baseURL.path(QUrl::FullyEncoded);
    while (basePath.endsWith(u'/'))
        basePath.chop(1);
    const QString relative = path.startsWith(u'/') ? path : u'/' + path;

    QUrl result = m_baseURL;
    result.setFragment(QString());
    // StrictMode takes "%2E" as a finished escape, where the default DecodedMode would encode its
    // "%" again. A "%" without two hex digits makes the result invalid, which leads to the base
    // URL at the end.
    result.setPath(basePath + percentEncode(relative, pathKeeps), QUrl::StrictMode);
    if (!query.isEmpty()) {
        QString text;
        for (const QueryItem& item : query) {
            if (!text.isEmpty())
                text.append(u'&');
            // The name goes in unencoded, so it must already be plain query text. With a value the
            // item reads "fresh=1", without one just "fresh".
            text.append(item.name);
            if (item.value)
                text.append(u'=').append(encodeQueryValue(*item.value));
        }
        result.setQuery(text, QUrl::StrictMode);
    }
    return result.isValid() ? result : m_baseURL;
}

QUrl RelayEndpoint::webSocketURL() const
{
    if (!m_baseURL.isValid())
        return m_baseURL;
    QUrl result = m_baseURL;
    // QUrl keeps schemes in lower case, so a typed "HTTP" counts as http here.
    result.setScheme(m_baseURL.scheme() == "http"_L1 ? u"ws"_s : u"wss"_s);
    return result.isValid() ? result : m_baseURL;
}

QString RelayEndpoint::encodePathId(const QString& id)
{
    // Encoding comes before the dot check, otherwise the "%" of "%2E" would itself become "%25".
    // "a/../b" gives "a/%2E%2E/b", while a name such as "..a" is left alone.
    QStringList segments = percentEncode(id, idKeeps).split(u'/');
    for (QString& segment : segments) {
        if (segment == "."_L1)
            segment = u"%2E"_s;
        else if (segment == ".."_L1)
            segment = u"%2E%2E"_s;
    }
    return segments.join(u'/');
}

QString RelayEndpoint::encodeQueryValue(const QString& value)
{
    return percentEncode(value, queryValueKeeps);
}

bool RelayEndpoint::operator==(const RelayEndpoint& other) const
{
    return urlText(m_baseURL) == urlText(other.m_baseURL);
}

// Hashes the same text that operator== compares. The two must change together, or equal endpoints
// could get different hashes.
size_t qHash(const RelayEndpoint& endpoint, size_t seed) noexcept
{
    return qHash(endpoint.baseURL().toString(QUrl::FullyEncoded), seed);
}

RelayEndpoint JsonCodec<RelayEndpoint>::decode(const QJsonValue& v, JsonOptions)
{
    if (!v.isObject())
        json::detail::fail("expected an object");
    const QJsonValue text = v.toObject().value("baseURL"_L1);
    // Failures inside this block get "baseURL" put in front of their path. The object check above
    // stays outside because it concerns the value itself, not the member.
    try {
        if (text.isUndefined())
            json::detail::fail("missing");
        const QString urlString = JsonCodec<QString>::decode(text);
        const QUrl url(urlString, QUrl::StrictMode);
        if (urlString.isEmpty() || !url.isValid())
            json::detail::fail("expected a URL");
        return RelayEndpoint(url);
    } catch (JsonDecodeError& e) {
        e.prependMember("baseURL");
        throw;
    }
}

QJsonValue JsonCodec<RelayEndpoint>::encode(const RelayEndpoint& endpoint)
{
    return QJsonObject{{"baseURL"_L1, endpoint.baseURL().toString(QUrl::FullyEncoded)}};
}

} // namespace zuvex
