/*
 * Looks things up in a request stored as raw wire bytes: its target, headers, path captures, query
 * and JSON body. Nothing is cached, so every call reads the stored bytes afresh, and
 * percent-decoding happens just in capture() and queryValue().
 */
#include "tools/console/RecordedRequest.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace zuvex::console {

QByteArray RecordedRequest::rawTarget() const
{
    return hasQuery ? rawPath + '?' + rawQuery : rawPath;
}

bool RecordedRequest::hasHeader(const QByteArray& name) const
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QByteArray RecordedRequest::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}


QString RecordedRequest::capture(const QString& name) const
{
    const auto it = rawCaptures.constFind(name);
    // Decoding comes after the path was split, so a captured a%2Fb is still one segment and turns
    // into a/b here.
    return it == rawCaptures.cend() ? QString() : QString::fromUtf8(QByteArray::fromPercentEncoding(*it));
}

QByteArray RecordedRequest::rawCapture(const QString& name) const
{
    return rawCaptures.value(name);
}

QString RecordedRequest::queryValue(const QByteArray& name) const
{
    if (!hasQuery)
        return {};
    for (const QByteArray& item : rawQuery.split('&')) {
        const qsizetype eq = item.indexOf('=');
        const QByteArray key = eq < 0 ? item : item.left(eq);
        // A name without '=' gives an empty but non-null string, which keeps it apart from an
        // absent name.
        if (key == name)
            return QString::fromUtf8(QByteArray::fromPercentEncoding(eq < 0 ? QByteArray("") : item.mid(eq + 1)));
    }
    return {};
}

QJsonValue RecordedRequest::json() const
{
    // Wrapped so that a scalar body parses too.
    QJsonParseError error{};
    const auto doc = QJsonDocument::fromJson('[' + body + ']', &error);
    // An empty body leaves no element and 1,2 leaves two, so both count as not JSON.
    if (error.error != QJsonParseError::NoError || doc.array().size() != 1)
        return QJsonValue(QJsonValue::Undefined);
    return doc.array().first();
}

} // namespace zuvex::console
