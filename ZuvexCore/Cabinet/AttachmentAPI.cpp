// The calls that put files into a chat.
#include "ZuvexCore/Cabinet/AttachmentAPI.h"

#include "ZuvexCore/Relay/RelayAPI.h"

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

// The answer to attachImage, of which only the path is read; attachFile decodes into the public
// AttachedFile instead.
struct Attached
{
    QString file;
};
BOOST_DESCRIBE_STRUCT(Attached, (), (file))

} // namespace

QCoro::Task<AttachmentAPI::AttachedFile> AttachmentAPI::attachFile(RelayAPI& api, QString sessionId, QString name,
                                                                   QByteArray data, RelayAPI::Progress progress)
{
    // The request body is the raw file, so the name has to travel in the query.
    QList<QueryItem> query{{u"name"_s, std::move(name)}};
    auto uploadCall = api.upload(RelayAPI::sessionPath(sessionId, u"/files"_s), std::move(query), std::move(data),
                                 std::move(progress));
    // Awaiting the upload yields the answer's raw body, which still has to be decoded.
    const QByteArray body = co_await uploadCall;
    // The upload checked the status; an answer that does not decode gets the Russian text of every call.
    co_return RelayAPI::decodeBody<AttachmentAPI::AttachedFile>(body);
}

QCoro::Task<AttachmentAPI::AttachedFile> AttachmentAPI::attachFile(RelayAPI& api, QString sessionId, QString name,
                                                                   std::unique_ptr<QIODevice> source,
                                                                   RelayAPI::Progress progress)
{
    QList<QueryItem> query{{u"name"_s, std::move(name)}};
    // Ownership of the device moves into the upload, so source is null from here on and the caller
    // has no device left to close.
    auto uploadCall = api.upload(RelayAPI::sessionPath(sessionId, u"/files"_s), std::move(query), std::move(source),
                                 std::move(progress));
    const QByteArray body = co_await uploadCall;
    co_return RelayAPI::decodeBody<AttachmentAPI::AttachedFile>(body);
}

QCoro::Task<QString> AttachmentAPI::attachImage(RelayAPI& api, QString sessionId, QString name, QByteArray data)
{
    // Base64 is pure ASCII, so the Latin-1 conversion loses nothing. It turns every 3 bytes into 4
    // characters: 300 bytes of data become 400 characters in the body, all held in memory at once.
    QByteArray body = RelayAPI::jsonBody(
        {{u"name"_s, JSONValue(std::move(name))}, {u"data"_s, JSONValue(QString::fromLatin1(data.toBase64()))}});
    auto fetchCall = api.fetch<Attached>(RelayAPI::sessionPath(sessionId, u"/attach"_s), "POST", {}, std::move(body));
    const auto answer = co_await fetchCall;
    co_return answer.file;
}

} // namespace zuvex
