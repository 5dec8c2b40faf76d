#pragma once

#include "App/Cabinet/FilesState.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QWidget>

#include <optional>

class QHBoxLayout;
class QProgressBar;
class QStackedWidget;
class QVBoxLayout;

namespace zuvex {

class KitLabel;
class RelayStore;

//! The exchange folder shared with the agent: browse it and its subfolders, upload files (from
//! the file dialog or dropped, streamed from disk with progress), make a folder, download,
//! delete, and preview a file (Markdown in a sheet, other files in the preview window).
class FilesSection final : public QWidget
{
    Q_OBJECT

public:
    //! `store` is borrowed; the folder is read the first time the section is shown.
    explicit FilesSection(RelayStore* store, QWidget* parent = nullptr);

    FilesState& state() const { return *m_state; }
    bool dropping() const { return m_dropping; }

    void reload();
    //! A folder is entered; a file is previewed.
    void open(const InboxEntry& entry);
    void go(const QString& target);
    void pickAndUpload();
    //! Uploads local files one after another into the folder shown at each one's moment.
    void upload(const QStringList& localPaths);
    //! The new-folder prompt.
    void askFolder();
    void createFolder(const QString& typed);
    void download(const InboxEntry& entry);
    void remove(const InboxEntry& entry);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void saveDownload(const InboxEntry& entry, const QByteArray& bytes);
    void showReading(const QString& name, const QString& text);
    void showCopy(const QString& copy, const QString& name);
    void setDropping(bool dropping);
    void refresh();
    void rebuildCrumbs();
    void rebuildRows();

    FilesState* m_state;
    QString m_newFolder;
    bool m_dropping = false;
    //! What the crumbs and the rows were made from.
    std::optional<QString> m_crumbsPath;
    std::optional<QList<InboxEntry>> m_rowsEntries;
    std::optional<QString> m_rowsOpening;

    QWidget* m_crumbs;
    QHBoxLayout* m_crumbsLayout;
    QWidget* m_progressRow;
    KitLabel* m_progressName;
    QProgressBar* m_progress;
    QStackedWidget* m_listing;
    KitLabel* m_failureLine;
    QWidget* m_rows;
    QVBoxLayout* m_rowsLayout;
    QWidget* m_overlay;
};

} // namespace zuvex
