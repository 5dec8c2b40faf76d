#pragma once

#include "ZuvexCore/Cabinet/CommitDetail.h"
#include "ZuvexCore/Cabinet/CommitSummary.h"
#include "ZuvexCore/Cabinet/FileView.h"
#include "ZuvexCore/Cabinet/GitState.h"
#include "ZuvexCore/Cabinet/TreeEntry.h"

#include <QCoroTask>
#include <QList>
#include <QString>

namespace zuvex {

class RelayAPI;

//! The read-only calls of the project explorer: tree, files, Git state, history and diffs.
class ExplorerAPI
{
public:
    ExplorerAPI() = delete;

    //! A directory listing; the empty path is the project's root.
    static QCoro::Task<QList<TreeEntry>> tree(RelayAPI& api, QString projectId, QString path);
    static QCoro::Task<FileView> file(RelayAPI& api, QString projectId, QString path);
    static QCoro::Task<GitState> git(RelayAPI& api, QString projectId);
    static QCoro::Task<QList<CommitSummary>> gitLog(RelayAPI& api, QString projectId, qint64 limit);
    static QCoro::Task<CommitDetail> commit(RelayAPI& api, QString projectId, QString hash);
    //! The uncommitted changes as diff text; empty when nothing is left uncommitted.
    static QCoro::Task<QString> workDiff(RelayAPI& api, QString projectId);
};

} // namespace zuvex
