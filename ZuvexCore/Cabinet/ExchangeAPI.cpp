// The calls of the file exchange with the agent.
#include "ZuvexCore/Cabinet/ExchangeAPI.h"

#include "ZuvexCore/Cabinet/CabinetCall.h"
#include "ZuvexCore/Relay/RelayAPI.h"

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

// Unwraps the listing: the entries arrive under a key of their own, not as a bare array.
struct InboxResponse
{
    QList<InboxEntry> entries;
};
BOOST_DESCRIBE_STRUCT(InboxResponse, (), (entries))

} // namespace

QCoro::Task<QList<InboxEntry>> ExchangeAPI::inbox(RelayAPI& api, QString path)
{
    QList<QueryItem> query;
    // An empty path is left out of the query, which is how the root is asked for.
    if (!path.isEmpty())
        query.append({u"path"_s, path});
    auto fetchCall = api.fetch<InboxResponse>(u"/api/inbox"_s, "GET"_ba, query);
    co_return (co_await fetchCall).entries;
}

QCoro::Task<QByteArray> ExchangeAPI::inboxFile(RelayAPI& api, QString path)
{
    auto fileBytesCall = cabinet::fileBytes(api, u"/api/inbox/file"_s, path);
    co_return co_await fileBytesCall;
}

QCoro::Task<void> ExchangeAPI::makeInboxFolder(RelayAPI& api, QString path, QString name)
{
    // Here the path is sent even when empty, as a body member beside the new folder's name.
    const QByteArray body = RelayAPI::jsonBody({{u"path"_s, JSONValue(path)}, {u"name"_s, JSONValue(name)}});
    auto commandCall = api.command(u"/api/inbox/folder"_s, "POST"_ba, body);
    co_await commandCall;
}

QCoro::Task<void> ExchangeAPI::removeFromInbox(RelayAPI& api, QString path)
{
    const QList<QueryItem> query{{u"path"_s, path}};
    // The third argument is the body, absent here; the query alone names what is removed.
    auto commandCall = api.command(u"/api/inbox"_s, "DELETE"_ba, std::nullopt, query);
    co_await commandCall;
}

namespace {

// Shared by both uploads so that they address a file alike: path "docs" and name "a.txt" give
// name=a.txt and path=docs, while an empty path gives only the name.
QList<QueryItem> uploadQuery(const QString& path, const QString& name)
{
    QList<QueryItem> query{{u"name"_s, name}};
    if (!path.isEmpty())
        query.append({u"path"_s, path});
    return query;
}

} // namespace

QCoro::Task<void> ExchangeAPI::uploadToInbox(RelayAPI& api, QString path, QString name, QByteArray data)
{
    // The empty braces are the progress callback, so this form reports none.
    auto uploadCall = api.upload(u"/api/inbox/file"_s, uploadQuery(path, name), data, {});
    co_await uploadCall;
}

QCoro::Task<void> ExchangeAPI::uploadToInbox(RelayAPI& api, QString path, QString name,
                                             std::unique_ptr<QIODevice> source, RelayAPI::Progress progress)
{
    // The upload takes over the device and the callback; source is null afterwards.
    auto uploadCall = api.upload(u"/api/inbox/file"_s, uploadQuery(path, name), std::move(source), std::move(progress));
    co_await uploadCall;
}

} // namespace zuvex
