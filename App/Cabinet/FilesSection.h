#pragma once

#include "ZuvexCore/Cabinet/InboxEntry.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;
class QProgressBar;
class QStackedWidget;
class QVBoxLayout;

namespace zuvex {

class KitLabel;
class RelayAPI;
class RelayStore;

//! The exchange folder shared with the agent: browse it and its subfolders, upload files (from
//! the file dialog or dropped, streamed from disk with progress), make a folder, download,
//! delete, and preview a file (Markdown in a sheet, other files in the preview window).
class FilesSection final : public QWidget
{
    Q_OBJECT

public:
    //! One file being uploaded: its name and the share sent.
    struct Upload
    {
        QString name;
        double fraction = 0;
    };

    //! `store` is borrowed; the folder is read the first time the section is shown.
    explicit FilesSection(RelayStore* store, QWidget* parent = nullptr);

    const QString& path() const { return m_path; }
    const QList<InboxEntry>& entries() const { return m_entries; }
    bool loading() const { return m_loading; }
    const std::optional<QString>& failure() const { return m_failure; }
    const std::optional<QString>& opening() const { return m_opening; }
    const std::optional<Upload>& uploading() const { return m_uploading; }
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
    static QCoro::Task<void> runReload(QPointer<FilesSection> self);
    static QCoro::Task<void> runPreview(QPointer<FilesSection> self, InboxEntry entry);
    static QCoro::Task<void> runDownload(QPointer<FilesSection> self, InboxEntry entry);
    //! The bytes of the file at `path`; nothing without a console or when the read failed, whose
    //! failure is then shown.
    static QCoro::Task<std::optional<QByteArray>> fetch(QPointer<FilesSection> self, QString path);
    //! Sends one change of the folder with `send`, then lists it again; a failure is shown instead.
    static QCoro::Task<void> runChange(QPointer<FilesSection> self,
                                       std::function<QCoro::Task<void>(RelayAPI& api)> send);
    static QCoro::Task<void> runUploads(QPointer<FilesSection> self, QStringList localPaths);
    void saveDownload(const InboxEntry& entry, const QByteArray& bytes);
    void showPreview(const InboxEntry& entry, const QByteArray& bytes);
    void setFailure(std::optional<QString> failure);
    void setDropping(bool dropping);
    void refresh();
    void rebuildCrumbs();
    void rebuildRows();

    QPointer<RelayStore> m_store;
    QString m_path;
    QList<InboxEntry> m_entries;
    bool m_loading = true;
    std::optional<QString> m_failure;
    QString m_newFolder;
    bool m_dropping = false;
    std::optional<QString> m_opening;
    std::optional<Upload> m_uploading;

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
