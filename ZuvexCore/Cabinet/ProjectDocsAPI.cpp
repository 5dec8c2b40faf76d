// The calls of a project's documents and memory.
#include "ZuvexCore/Cabinet/ProjectDocsAPI.h"

#include "ZuvexCore/Relay/RelayAPI.h"

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

// The member name is the JSON key of the list in the answer, so it must change together with the
// console's answer, not alone.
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
    // Optional for the same reason as in DocResponse: memory() can then answer an empty string
    // when the key is absent.
    std::optional<QString> text;
};
BOOST_DESCRIBE_STRUCT(MemoryResponse, (), (text))

} // namespace

QCoro::Task<QList<ProjectDoc>> ProjectDocsAPI::docs(RelayAPI& api, QString projectId)
{
    auto fetchCall = api.fetch<DocsResponse>(RelayAPI::projectPath(projectId, u"/docs"_s));
    co_return (co_await fetchCall).docs;
}

QCoro::Task<QString> ProjectDocsAPI::doc(RelayAPI& api, QString projectId, QString rel)
{
    // The document's path is data in the query, not a piece of the route, so "notes/a.md" keeps
    // its slash without adding a path segment.
    QList<QueryItem> query{{u"path"_s, std::move(rel)}};
    auto fetchCall = api.fetch<DocResponse>(RelayAPI::projectPath(projectId, u"/doc"_s), "GET", std::move(query));
    const auto answer = co_await fetchCall;
    co_return answer.text.value_or(QString());
}

QCoro::Task<void> ProjectDocsAPI::saveDoc(RelayAPI& api, QString projectId, QString rel, QString text)
{
    // Unlike doc(), this puts the path in the body beside the text, so the route is the same for
    // every document of a project.
    QByteArray body =
        RelayAPI::jsonBody({{u"path"_s, JSONValue(std::move(rel))}, {u"text"_s, JSONValue(std::move(text))}});
    auto commandCall = api.command(RelayAPI::projectPath(projectId, u"/doc"_s), "PUT", std::move(body));
    co_await commandCall;
}

QCoro::Task<QString> ProjectDocsAPI::memory(RelayAPI& api, QString projectId)
{
    auto fetchCall = api.fetch<MemoryResponse>(RelayAPI::projectPath(projectId, u"/memory"_s));
    const auto answer = co_await fetchCall;
    co_return answer.text.value_or(QString());
}

// Sends the given text as it is, an empty string included, so a caller must pass the whole
// document, not just the changed part.
QCoro::Task<void> ProjectDocsAPI::saveMemory(RelayAPI& api, QString projectId, QString text)
{
    QByteArray body = RelayAPI::jsonBody({{u"text"_s, JSONValue(std::move(text))}});
    auto commandCall = api.command(RelayAPI::projectPath(projectId, u"/memory"_s), "PUT", std::move(body));
    co_await commandCall;
}

QCoro::Task<RelaySession> ProjectDocsAPI::reviewMemory(RelayAPI& api, QString projectId)
{
    // A POST without a body; the answer is itself the session, so no wrapper struct is needed.
    auto fetchCall = api.fetch<RelaySession>(RelayAPI::projectPath(projectId, u"/memory/review"_s), "POST");
    co_return co_await fetchCall;
}

} // namespace zuvex
