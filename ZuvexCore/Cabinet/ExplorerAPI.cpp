// The read-only calls of the project explorer.
#include "ZuvexCore/Cabinet/ExplorerAPI.h"

#include "ZuvexCore/Relay/RelayAPI.h"

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

// These wrappers mirror the answers' outer objects; the calls below hand back only the member
// inside.
struct TreeResponse
{
    QList<TreeEntry> entries;
};
BOOST_DESCRIBE_STRUCT(TreeResponse, (), (entries))

struct LogResponse
{
    QList<CommitSummary> commits;
};
BOOST_DESCRIBE_STRUCT(LogResponse, (), (commits))

struct DiffResponse
{
    // Optional, so an answer that carries no diff can be told from one with text until workDiff
    // merges the two.
    std::optional<QString> diff;
};
BOOST_DESCRIBE_STRUCT(DiffResponse, (), (diff))

} // namespace

QCoro::Task<QList<TreeEntry>> ExplorerAPI::tree(RelayAPI& api, QString projectId, QString path)
{
    // A path is added only when there is one; the project's root is asked for with no path item at
    // all.
    QList<QueryItem> query;
    if (!path.isEmpty())
        query.append({u"path"_s, path});
    auto fetchCall = api.fetch<TreeResponse>(RelayAPI::projectPath(projectId, u"/tree"_s), "GET", std::move(query));
    co_return (co_await fetchCall).entries;
}

QCoro::Task<FileView> ExplorerAPI::file(RelayAPI& api, QString projectId, QString path)
{
    // Unlike in tree, the path is always sent, since a file has no default to fall back on.
    QList<QueryItem> query{{u"path"_s, std::move(path)}};
    auto fetchCall = api.fetch<FileView>(RelayAPI::projectPath(projectId, u"/file"_s), "GET", std::move(query));
    co_return co_await fetchCall;
}

QCoro::Task<GitState> ExplorerAPI::git(RelayAPI& api, QString projectId)
{
    auto fetchCall = api.fetch<GitState>(RelayAPI::projectPath(projectId, u"/git"_s));
    co_return co_await fetchCall;
}

QCoro::Task<QList<CommitSummary>> ExplorerAPI::gitLog(RelayAPI& api, QString projectId, qint64 limit)
{
    // The limit goes out as decimal text: 50 becomes limit=50.
    QList<QueryItem> query{{u"limit"_s, QString::number(limit)}};
    auto fetchCall = api.fetch<LogResponse>(RelayAPI::projectPath(projectId, u"/git/log"_s), "GET", std::move(query));
    co_return (co_await fetchCall).commits;
}

QCoro::Task<CommitDetail> ExplorerAPI::commit(RelayAPI& api, QString projectId, QString hash)
{
    // The hash is a query item, so the address stays the same for every commit of a project.
    QList<QueryItem> query{{u"hash"_s, std::move(hash)}};
    auto fetchCall =
        api.fetch<CommitDetail>(RelayAPI::projectPath(projectId, u"/git/commit"_s), "GET", std::move(query));
    co_return co_await fetchCall;
}

QCoro::Task<QString> ExplorerAPI::workDiff(RelayAPI& api, QString projectId)
{
    auto fetchCall = api.fetch<DiffResponse>(RelayAPI::projectPath(projectId, u"/git/diff"_s));
    // A missing diff and an empty one both reach the caller as an empty string, so a test with
    // isEmpty covers the two.
    co_return (co_await fetchCall).diff.value_or(QString());
}

} // namespace zuvex
