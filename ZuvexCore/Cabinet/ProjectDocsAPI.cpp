// The calls of a project's documents and memory.
#include "ZuvexCore/Cabinet/ProjectDocsAPI.h"

#include "ZuvexCore/Relay/RelayAPI.h"

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

struct DocsResponse
{
    QList<ProjectDoc> docs;
};
BOOST_DESCRIBE_STRUCT(DocsResponse, (), (docs))

// "rel" and "file" come along in the answer but no caller uses them.
struct DocResponse
{
    std::optional<QString> text;
};
BOOST_DESCRIBE_STRUCT(DocResponse, (), (text))

struct MemoryResponse
{
    std::optional<QString> text;
};
BOOST_DESCRIBE_STRUCT(MemoryResponse, (), (text))

} // namespace

QCoro::Task<QList<ProjectDoc>> ProjectDocsAPI::docs(RelayAPI& api, QString projectId)
{
    co_return (co_await api.fetch<DocsResponse>(RelayAPI::projectPath(projectId, u"/docs"_s))).docs;
}

QCoro::Task<QString> ProjectDocsAPI::doc(RelayAPI& api, QString projectId, QString rel)
{
    QList<QueryItem> query{{u"path"_s, std::move(rel)}};
    const auto answer =
        co_await api.fetch<DocResponse>(RelayAPI::projectPath(projectId, u"/doc"_s), "GET", std::move(query));
    co_return answer.text.value_or(QString());
}

QCoro::Task<void> ProjectDocsAPI::saveDoc(RelayAPI& api, QString projectId, QString rel, QString text)
{
    QByteArray body =
        RelayAPI::jsonBody({{u"path"_s, JSONValue(std::move(rel))}, {u"text"_s, JSONValue(std::move(text))}});
    co_await api.command(RelayAPI::projectPath(projectId, u"/doc"_s), "PUT", std::move(body));
}

QCoro::Task<QString> ProjectDocsAPI::memory(RelayAPI& api, QString projectId)
{
    const auto answer = co_await api.fetch<MemoryResponse>(RelayAPI::projectPath(projectId, u"/memory"_s));
    co_return answer.text.value_or(QString());
}

QCoro::Task<void> ProjectDocsAPI::saveMemory(RelayAPI& api, QString projectId, QString text)
{
    QByteArray body = RelayAPI::jsonBody({{u"text"_s, JSONValue(std::move(text))}});
    co_await api.command(RelayAPI::projectPath(projectId, u"/memory"_s), "PUT", std::move(body));
}

QCoro::Task<RelaySession> ProjectDocsAPI::reviewMemory(RelayAPI& api, QString projectId)
{
    co_return co_await api.fetch<RelaySession>(RelayAPI::projectPath(projectId, u"/memory/review"_s), "POST");
}

} // namespace zuvex
