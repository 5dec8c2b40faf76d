#pragma once

#include "App/Projects/ExplorerReads.h"
#include "ZuvexCore/Cabinet/CommitSummary.h"
#include "ZuvexCore/Cabinet/GitState.h"

#include <QList>
#include "ZuvexCore/Live/RelayStore.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace zuvex {

class CommitRow;


//! The project's Git state line and its last 80 commits; a click on a commit reports it with
//! `opened`. The log and the state are asked for at once.
class CommitsList final : public QWidget
{
    Q_OBJECT

public:
    static constexpr qint64 logLimit = 80;

    //! Fetches at once; `store` is borrowed.
    CommitsList(RelayStore* store, QString projectId, std::optional<QString> selected, QWidget* parent = nullptr);

    //! The hash of the commit the explorer shows; its row is tinted.
    void setSelected(std::optional<QString> hash);

    const std::optional<QList<CommitSummary>>& commits() const { return m_commits; }
    const std::optional<GitState>& git() const { return m_git; }
    bool loaded() const { return m_logDone && m_stateDone; }
    QList<CommitRow*> rows() const;

Q_SIGNALS:
    void opened(const zuvex::CommitSummary& commit);

private:
    void load();
    //! The state line, failure and empty text; with `rows`, the commit rows too.
    void rebuild(bool rows);

    ExplorerReads m_reads;
    QString m_projectId;
    std::optional<QString> m_selected;
    std::optional<QList<CommitSummary>> m_commits;
    std::optional<GitState> m_git;
    std::optional<QString> m_logFailure;
    std::optional<QString> m_stateFailure;
    bool m_logDone = false;
    bool m_stateDone = false;
    QScrollArea* m_scroll;
    QWidget* m_column = nullptr;
    QWidget* m_header = nullptr;
    QWidget* m_rows = nullptr;
};

//! One commit of the history: subject, meta line and the added and removed line counts.
class CommitRow final : public QWidget
{
    Q_OBJECT

public:
    CommitRow(CommitSummary commit, QWidget* parent = nullptr);

    const CommitSummary& commit() const { return m_commit; }
    void setSelected(bool selected);
    bool selected() const { return m_selected; }

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void recolour();

    CommitSummary m_commit;
    bool m_selected = false;
    QLabel* m_added;
    QLabel* m_removed;
};

} // namespace zuvex
