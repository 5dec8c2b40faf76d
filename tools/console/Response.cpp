/*
 * Builds the answers that route handlers return. error() goes through json() and json() through
 * bytes(), so the content type is set in one place; empty() sets none.
 */
#include "tools/console/Response.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace zuvex::console {

Response Response::json(const QJsonValue& value, int status)
{
    // QJsonDocument holds only arrays and objects; a scalar is written inside an array and unwrapped.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    // Cuts the outer brackets off again: [5] becomes 5.
    return bytes(wrapped.mid(1, wrapped.size() - 2), "application/json", status);
}

Response Response::bytes(const QByteArray& body, const QByteArray& contentType, int status)
{
    Response response;
    response.status = status;
    response.body = body;
    response.headers.append({QByteArray("Content-Type"), contentType});
    return response;
}

Response Response::empty(int status)
{
    Response response;
    response.status = status;
    return response;
}

Response Response::error(int status, const QString& code)
{
    return json(QJsonObject{{QStringLiteral("error"), code}}, status);
}

Response& Response::withHeader(const QByteArray& name, const QByteArray& value)
{
    // Appends without looking for the name, so a second Content-Type would stand beside the first.
    headers.append({name, value});
    return *this;
}

} // namespace zuvex::console
