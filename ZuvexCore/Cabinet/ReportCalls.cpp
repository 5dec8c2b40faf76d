// The cabinet calls that attach files to a chat and read the reports of scheduled runs.
#include "ZuvexCore/Relay/RelayAPI.h"

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

struct Attached
{
    QString file;
};
BOOST_DESCRIBE_STRUCT(Attached, (), (file))

struct ReportsResponse
{
    QList<RunReport> reports;
};
BOOST_DESCRIBE_STRUCT(ReportsResponse, (), (reports))

} // namespace

QCoro::Task<RelayAPI::AttachedFile> RelayAPI::attachFile(QString sessionId, QString name, QByteArray data,
                                                         Progress progress)
{
    QList<QueryItem> query{{u"name"_s, std::move(name)}};
    const QByteArray body = co_await upload(sessionPath(sessionId, u"/files"_s), std::move(query),
                                            std::move(data), std::move(progress));
    // The upload checked the status; an answer that does not decode gets the Russian text of every call.
    co_return decodeBody<AttachedFile>(body);
}

QCoro::Task<QString> RelayAPI::attachImage(QString sessionId, QString name, QByteArray data)
{
    QByteArray body = jsonBody(
        {{u"name"_s, JSONValue(std::move(name))}, {u"data"_s, JSONValue(QString::fromLatin1(data.toBase64()))}});
    const auto answer =
        co_await fetch<Attached>(sessionPath(sessionId, u"/attach"_s), "POST", {}, std::move(body));
    co_return answer.file;
}

QCoro::Task<QList<RunReport>> RelayAPI::reports(qint64 limit)
{
    QList<QueryItem> query{{u"limit"_s, QString::number(limit)}};
    co_return (co_await fetch<ReportsResponse>(u"/api/reports"_s, "GET", std::move(query))).reports;
}

QCoro::Task<RunReport> RelayAPI::report(QString id)
{
    co_return co_await fetch<RunReport>(u"/api/reports/"_s + pathId(id));
}

} // namespace zuvex
