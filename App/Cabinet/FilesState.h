#pragma once

#include "App/State/SectionState.h"
#include "ZuvexCore/Cabinet/InboxEntry.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace zuvex {

//! Everything the exchange folder section shows and decides, without pixels: the folder shown
//! and its listing, the one failure line every action reports to, the file being opened and the
//! upload under way; and the calls behind them, each change followed by a listing.
class FilesState final : public SectionState
{
    Q_OBJECT

public:
    //! One file being uploaded: its name and the share sent.
    struct Upload
    {
        QString name;
        double fraction = 0;
    };

    explicit FilesState(RelayStore* store, QObject* parent = nullptr);

    const QString& path() const { return m_path; }
    const QList<InboxEntry>& entries() const { return m_entries; }
    //! The spinner shows while a listing runs with nothing listed yet, and before the first one.
    bool loading() const;
    //! Cleared only when a listing starts; while set it stands in place of the list.
    const std::optional<QString>& failure() const { return m_failure; }
    const std::optional<QString>& opening() const { return m_opening; }
    const std::optional<Upload>& uploading() const { return m_uploading; }

    //! Lists the folder shown. Without a console the folder shows empty.
    QCoro::Task<void> reload();
    //! Shows another folder and lists it.
    QCoro::Task<void> go(QString target);
    //! A folder is entered; a file is fetched for a preview (reading() or quickLook()).
    QCoro::Task<void> open(InboxEntry entry);
    //! The file is fetched whole, then offered through downloaded().
    QCoro::Task<void> download(InboxEntry entry);
    //! Writes a downloaded file where the owner chose; a failure goes to the failure line.
    void saveDownload(const QString& target, const QByteArray& bytes);
    QCoro::Task<void> remove(InboxEntry entry);
    //! A new folder in the one shown; a name that trims to nothing sends nothing.
    QCoro::Task<void> createFolder(QString typed);
    //! Uploads local files one after another, each into the folder shown at its own moment; a
    //! file that cannot be read or sent is reported and the rest still go.
    QCoro::Task<void> upload(QStringList localPaths);

Q_SIGNALS:
    //! A Markdown document to read in the preview sheet.
    void reading(const QString& name, const QString& text);
    //! Any other file, copied to the preview folder as `copy`.
    void quickLook(const QString& copy, const QString& name);
    //! A file fetched whole for the owner to save.
    void downloaded(const InboxEntry& entry, const QByteArray& bytes);

private:
    bool connected() const;
    void setSectionFailure(std::optional<QString> failure);
    void showPreview(const InboxEntry& entry, const QByteArray& bytes);
    //! Sends one change of the folder, then lists it; without a console it only lists.
    QCoro::Task<void> change(SectionCall& call, std::function<QCoro::Task<void>(RelayAPI&)> request);

    SectionCall m_list;
    SectionCall m_preview;
    SectionCall m_download;
    SectionCall m_change;
    SectionCall m_upload;
    QString m_path;
    QList<InboxEntry> m_entries;
    bool m_begun = false;
    std::optional<QString> m_failure;
    std::optional<QString> m_opening;
    std::optional<Upload> m_uploading;
};

} // namespace zuvex
