#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QList>

#include <utility>

namespace zuvex::console {

//! What the console answers to an HTTP request. Content-Length is added when writing.
struct Response
{
    int status = 200;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;

    //! Compact JSON of any top-level kind, with a JSON content type.
    static Response json(const QJsonValue& value, int status = 200);
    static Response bytes(const QByteArray& body, const QByteArray& contentType, int status = 200);
    static Response empty(int status = 204);
    //! `{"error":"<code>"}`, the shape of the console's own failures.
    static Response error(int status, const QString& code);

    Response& withHeader(const QByteArray& name, const QByteArray& value);
    bool operator==(const Response&) const = default;
};

} // namespace zuvex::console
