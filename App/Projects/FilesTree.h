#pragma once

#include "App/Projects/ExplorerReads.h"
#include "App/Projects/FileTreeLevels.h"

#include "ZuvexCore/Live/RelayStore.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QListView;

namespace zuvex {

class ExplorerFailure;
class FilesTreeRows;


//! A project's directory tree as an indented list, fetched folder by folder the first time each
//! is opened. A click opens or closes a folder, or reports a file with `opened`.
class FilesTree final : public QWidget
{
    Q_OBJECT

public:
    //! Fetches the root at once; `store` is borrowed.
    FilesTree(RelayStore* store, QString projectId, std::optional<QString> selected, QWidget* parent = nullptr);
    ~FilesTree() override;

    //! The rel of the file the explorer shows; its row is tinted.
    void setSelected(std::optional<QString> rel);
    const FileTreeLevels& levels() const { return m_levels; }
    QListView* list() const { return m_list; }

    //! What a click on a row does.
    void tap(TreeEntry entry);

Q_SIGNALS:
    void opened(const zuvex::TreeEntry& entry);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void load(const QString& path);
    void retry();
    void sync();

    ExplorerReads m_reads;
    QString m_projectId;
    FileTreeLevels m_levels;
    ExplorerFailure* m_failure;
    QListView* m_list;
    FilesTreeRows* m_rows;
};

} // namespace zuvex
