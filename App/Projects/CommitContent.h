#pragma once

#include "App/Projects/ExplorerReads.h"
#include "ZuvexCore/Cabinet/CommitDetail.h"
#include "ZuvexCore/Cabinet/CommitSummary.h"

#include "ZuvexCore/Live/RelayStore.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace zuvex {



//! One commit: its title from the summary, then, once fetched, the hash and author, the message
//! body and the diff.
class CommitContent final : public QWidget
{
    Q_OBJECT

public:
    //! Fetches the commit at once; `store` is borrowed.
    CommitContent(RelayStore* store, QString projectId, CommitSummary commit, QWidget* parent = nullptr);

    const CommitSummary& commit() const { return m_commit; }
    const std::optional<CommitDetail>& detail() const { return m_detail; }
    const std::optional<QString>& failure() const { return m_failure; }

private:
    void load();
    void rebuild();

    ExplorerReads m_reads;
    QString m_projectId;
    CommitSummary m_commit;
    std::optional<CommitDetail> m_detail;
    std::optional<QString> m_failure;
    QVBoxLayout* m_layout;
    QWidget* m_state = nullptr;
};

//! The diff of the changes not committed yet, fetched once.
class WorkDiff final : public QWidget
{
    Q_OBJECT

public:
    //! Fetches the diff at once; `store` is borrowed.
    WorkDiff(RelayStore* store, QString projectId, QWidget* parent = nullptr);

    const std::optional<QString>& diff() const { return m_diff; }
    const std::optional<QString>& failure() const { return m_failure; }

private:
    void load();
    void rebuild();

    ExplorerReads m_reads;
    QString m_projectId;
    std::optional<QString> m_diff;
    std::optional<QString> m_failure;
    QVBoxLayout* m_layout;
    QWidget* m_state = nullptr;
};

} // namespace zuvex
