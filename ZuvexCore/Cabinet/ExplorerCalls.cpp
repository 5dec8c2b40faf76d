// The read-only calls of the project explorer: tree, files, Git state, history and diffs.
#include "ZuvexCore/Relay/RelayAPI.h"

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

// The entries come inside an object, so they are decoded through this wrapper and taken out by
// tree.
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
    // May be absent from the answer; workDiff supplies an empty string then.
    std::optional<QString> diff;
};
BOOST_DESCRIBE_STRUCT(DiffResponse, (), (diff))

} // namespace

QCoro::Task<QList<TreeEntry>> RelayAPI::tree(QString projectId, QString path)
{
    // Stays empty for the project's root, so that request carries no path item.
    QList<QueryItem> query;
    if (!path.isEmpty())
        query.append({u"path"_s, path});
    co_return (co_await fetch<TreeResponse>(projectPath(projectId, u"/tree"_s), "GET", std::move(query))).entries;
}

QCoro::Task<FileView> RelayAPI::file(QString projectId, QString path)
{
    // The query is built before the co_await expression, which keeps the brace list out of it;
    // gitLog and commit do the same.
    QList<QueryItem> query{{u"path"_s, std::move(path)}};
    co_return co_await fetch<FileView>(projectPath(projectId, u"/file"_s), "GET", std::move(query));
}

QCoro::Task<GitState> RelayAPI::git(QString projectId)
{
    co_return co_await fetch<GitState>(projectPath(projectId, u"/git"_s));
}

QCoro::Task<QList<CommitSummary>> RelayAPI::gitLog(QString projectId, qint64 limit)
{
    // Query values are text, so the number is written out in decimal: 20 is sent as limit=20.
    QList<QueryItem> query{{u"limit"_s, QString::number(limit)}};
    co_return (co_await fetch<LogResponse>(projectPath(projectId, u"/git/log"_s), "GET", std::move(query))).commits;
}

QCoro::Task<CommitDetail> RelayAPI::commit(QString projectId, QString hash)
{
    QList<QueryItem> query{{u"hash"_s, std::move(hash)}};
    co_return co_await fetch<CommitDetail>(projectPath(projectId, u"/git/commit"_s), "GET", std::move(query));
}

QCoro::Task<QString> RelayAPI::workDiff(QString projectId)
{
    // The awaited answer is a temporary, and value_or makes a string of its own from it, so
    // nothing returned refers back to the answer.
    co_return (co_await fetch<DiffResponse>(projectPath(projectId, u"/git/diff"_s))).diff.value_or(QString());
}

} // namespace zuvex
