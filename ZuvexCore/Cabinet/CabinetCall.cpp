/*
 * Helpers for cabinet calls: one packs texts into a JSON array in their given order, the other
 * fetches a file's bytes without decoding them.
 */
#include "ZuvexCore/Cabinet/CabinetCall.h"

#include "ZuvexCore/Relay/RelayAPI.h"

using namespace Qt::StringLiterals;

namespace zuvex::cabinet {

JSONValue textArray(const QList<QString>& texts)
{
    JSONValue::Array array;
    array.reserve(texts.size());
    for (const QString& text : texts)
        array.append(JSONValue(text));
    return JSONValue(std::move(array));
}

QCoro::Task<QByteArray> fileBytes(RelayAPI& api, QString path, QString filePath)
{
    // Brace lists stay out of co_await expressions: g++ 12 cannot compile them there.
    const QList<QueryItem> query{{u"path"_s, filePath}};
    QCoro::Task<RelayAPI::Reply> request = api.request(std::move(path), "GET"_ba, query);
    // The status is checked before the body is returned, so an error answer is not taken for the
    // file's contents.
    const RelayAPI::Reply reply = co_await request;
    RelayAPI::checkStatus(reply);
    co_return reply.body;
}

} // namespace zuvex::cabinet
