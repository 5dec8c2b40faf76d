/*
 * Carries out the client's inbox, studio and snapshot calls, and defines the body and file helpers
 * they build on. Listings go through fetch, which decodes the answer into a private wrapper whose
 * list is then handed back. File contents go through fileBytes, which returns the body undecoded.
 * Changes await command or upload and return nothing, so a caller learns of a failure only by
 * exception.
 */
#include "ZuvexCore/Relay/RelayAPI.h"

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

struct InboxResponse
{
    QList<InboxEntry> entries;
};
BOOST_DESCRIBE_STRUCT(InboxResponse, (), (entries))

struct StudioResponse
{
    QList<StudioSeries> series;
};
BOOST_DESCRIBE_STRUCT(StudioResponse, (), (series))

} // namespace

QByteArray RelayAPI::jsonBody(const JSONValue::Object& members)
{
    // Refusing beats sending "{}" in place of what the caller meant.
    return json::encodeBytes(members);
}

JSONValue RelayAPI::textArray(const QList<QString>& texts)
{
    JSONValue::Array array;
    array.reserve(texts.size());
    for (const QString& text : texts)
        array.append(JSONValue(text));
    return JSONValue(std::move(array));
}

QCoro::Task<QByteArray> RelayAPI::fileBytes(QString path, QString filePath)
{
    // Brace lists stay out of co_await expressions: g++ 12 cannot compile them there.
    const QList<QueryItem> query{{u"path"_s, filePath}};
    // A bare request leaves the status to its caller, so it is checked before the body is used.
    const Reply reply = co_await request(std::move(path), "GET"_ba, query);
    checkStatus(reply);
    co_return reply.body;
}

QCoro::Task<QList<InboxEntry>> RelayAPI::inbox(QString path)
{
    // The root is asked for by leaving path out, not by sending it empty.
    QList<QueryItem> query;
    if (!path.isEmpty())
        query.append({u"path"_s, path});
    co_return (co_await fetch<InboxResponse>(u"/api/inbox"_s, "GET"_ba, query)).entries;
}

QCoro::Task<QByteArray> RelayAPI::inboxFile(QString path)
{
    co_return co_await fileBytes(u"/api/inbox/file"_s, path);
}

QCoro::Task<void> RelayAPI::makeInboxFolder(QString path, QString name)
{
    // Unlike in inbox, path is a member of the body even when it is empty.
    const QByteArray body = jsonBody({{u"path"_s, JSONValue(path)}, {u"name"_s, JSONValue(name)}});
    co_await command(u"/api/inbox/folder"_s, "POST"_ba, body);
}

QCoro::Task<void> RelayAPI::removeFromInbox(QString path)
{
    const QList<QueryItem> query{{u"path"_s, path}};
    // The nullopt stands for the absent body; what to remove is named in the query alone.
    co_await command(u"/api/inbox"_s, "DELETE"_ba, std::nullopt, query);
}

QCoro::Task<void> RelayAPI::uploadToInbox(QString path, QString name, QByteArray data)
{
    // For "a.txt" in the folder "docs" the query holds name=a.txt and path=docs; for the root it
    // holds only the name.
    QList<QueryItem> query{{u"name"_s, name}};
    if (!path.isEmpty())
        query.append({u"path"_s, path});
    co_await upload(u"/api/inbox/file"_s, query, data, {});
}

QCoro::Task<QList<StudioSeries>> RelayAPI::studio()
{
    co_return (co_await fetch<StudioResponse>(u"/api/studio"_s)).series;
}

QCoro::Task<QByteArray> RelayAPI::studioImage(QString path)
{
    co_return co_await fileBytes(u"/api/studio/file"_s, path);
}

QCoro::Task<NowSnapshot> RelayAPI::now()
{
    co_return co_await fetch<NowSnapshot>(u"/api/now"_s);
}

} // namespace zuvex
