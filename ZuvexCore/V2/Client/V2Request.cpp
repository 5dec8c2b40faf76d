/*
 * Hashes requests by value and decides whether a path from outside may be sent.
 */
#include "ZuvexCore/V2/Client/V2Request.h"

#include <QHash>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace zuvex {

size_t qHash(const QueryItem& item, size_t seed) noexcept
{
    // The flag lets a missing value and an empty one hash apart.
    return qHashMulti(seed, item.name, item.value.has_value(), item.value.value_or(QString()));
}

size_t qHash(const V2Request& request, size_t seed) noexcept
{
    size_t h = qHashMulti(seed, request.method, request.path, request.query.size());
    // Each hash seeds the next, so the items' order counts, as it does in operator==.
    for (const QueryItem& item : request.query)
        h = qHash(item, h);
    h = qHashMulti(h, request.body.has_value(), request.body.value_or(QByteArray()));
    return qHashMulti(h, request.contentType.has_value(), request.contentType.value_or(QString()));
}

bool isSafeV2Path(const QString& path)
{
    if (!path.startsWith("/api/v2/"_L1))
        return false;
    const QStringList segments = path.split(u'/');
    for (const QString& segment : segments) {
        // Decoded as the server and QUrl would, so an escaped dot counts as a dot.
        const QString decoded = QUrl::fromPercentEncoding(segment.toUtf8());
        // Compares whole segments: "%2e%2e" decodes to ".." and is refused, while "a..b" passes.
        if (decoded == "."_L1 || decoded == ".."_L1)
            return false;
    }
    return true;
}

} // namespace zuvex
