/*
 * Keeps what the exchange folder view draws and runs the requests that fill it as coroutines. Each
 * request goes through a SectionCall member, and its callbacks write the answer or the failure
 * text back into the shared fields. Deleting and making a folder both pass through change(), which
 * ends in reload(), while uploads start a listing themselves after each file that went. Since
 * reload() begins by clearing the failure, a path that has just failed must not list, or its
 * message would be lost.
 */
#include "App/Cabinet/FilesState.h"

#include "App/Cabinet/FilesLogic.h"
#include "ZuvexCore/Cabinet/ExchangeAPI.h"
#include "ZuvexCore/Live/RelayStore.h"
#include "ZuvexCore/Support/UnicodeText.h"

#include <QFile>
#include <QFileInfo>

#include <memory>

using namespace Qt::StringLiterals;

namespace zuvex {

FilesState::FilesState(RelayStore* store, QObject* parent) : SectionState(store, parent) {}

bool FilesState::loading() const
{
    // An empty folder that has already been listed is not loading, and listing again over existing
    // rows is not either, because the entries are not empty.
    return m_entries.isEmpty() && (!m_begun || m_list.running());
}

bool FilesState::connected() const
{
    return store() && store()->api();
}

void FilesState::setSectionFailure(std::optional<QString> failure)
{
    // For failures found outside a request's callbacks, such as an unreadable local file; it
    // announces the change itself.
    m_failure = std::move(failure);
    Q_EMIT changed();
}

QCoro::Task<void> FilesState::reload()
{
    // Set even when there is no console, so that loading() turns false and an empty folder shows
    // instead of a spinner.
    m_begun = true;
    m_failure.reset();
    if (!connected()) {
        m_entries.clear();
        Q_EMIT changed();
        co_return;
    }
    // A newer listing (another folder, a later change) makes this one's answer stale.
    auto listing = tryRun<QList<InboxEntry>>(
        m_list, [path = m_path](RelayAPI& api) { return ExchangeAPI::inbox(api, path); },
        [this](QList<InboxEntry> entries) { m_entries = std::move(entries); },
        [this](const QString& failure) { m_failure = failure; });
    co_await listing;
}

QCoro::Task<void> FilesState::go(QString target)
{
    // The path switches at once, but the old folder's entries stay until the new listing answers.
    m_path = std::move(target);
    Q_EMIT changed();
    return reload();
}

QCoro::Task<void> FilesState::open(InboxEntry entry)
{
    if (entry.isDir) {
        auto entered = go(entry.path);
        co_await entered;
        co_return;
    }
    m_opening = entry.path;
    Q_EMIT changed();
    if (!connected()) {
        m_opening.reset();
        Q_EMIT changed();
        co_return;
    }
    // The mark moves to the file opened last; its fetch, whenever it ends, clears it.
    auto fetched = tryRun<QByteArray>(
        m_preview, [path = entry.path](RelayAPI& api) { return ExchangeAPI::inboxFile(api, path); },
        [this, entry](QByteArray bytes) {
            m_opening.reset();
            showPreview(entry, bytes);
        },
        [this](const QString& failure) {
            m_opening.reset();
            m_failure = failure;
        });
    co_await fetched;
}

void FilesState::showPreview(const InboxEntry& entry, const QByteArray& bytes)
{
    // Markdown travels as text in the signal and touches no disk; anything else needs a valid
    // local name and a written copy first.
    if (std::optional<QString> text = FilesLogic::markdownText(entry.name, bytes)) {
        Q_EMIT reading(entry.name, *text);
        return;
    }
    const std::optional<QString> name = FilesLogic::localName(entry.name);
    if (!name) {
        m_failure = u"Недопустимое имя файла: «"_s + entry.name + u"»."_s;
        return;
    }
    const std::optional<QString> folder = FilesLogic::previewFolder();
    // Without a preview folder this would be "/name", but the condition below then skips the write
    // and yields the failure text, so that path is never used.
    const QString copy = folder.value_or(QString()) + u'/' + *name;
    if (const std::optional<QString> failed = folder ? FilesLogic::writeFile(copy, bytes, true)
                                                     : u"Не удалось записать файл «"_s + *name + u"»."_s) {
        m_failure = *failed;
        return;
    }
    Q_EMIT quickLook(copy, entry.name);
}

QCoro::Task<void> FilesState::download(InboxEntry entry)
{
    if (!connected())
        co_return;
    auto fetched = tryRun<QByteArray>(
        m_download, [path = entry.path](RelayAPI& api) { return ExchangeAPI::inboxFile(api, path); },
        [this, entry](QByteArray bytes) { Q_EMIT downloaded(entry, bytes); },
        [this](const QString& failure) { m_failure = failure; });
    co_await fetched;
}

void FilesState::saveDownload(const QString& target, const QByteArray& bytes)
{
    // An empty target writes nothing and leaves the failure line as it was.
    if (target.isEmpty())
        return;
    if (const std::optional<QString> failed = FilesLogic::writeFile(target, bytes, false))
        setSectionFailure(*failed);
}

QCoro::Task<void> FilesState::change(SectionCall& call, std::function<QCoro::Task<void>(RelayAPI&)> request)
{
    if (connected()) {
        // No success callback is needed, since the listing below brings the result. An await that
        // gives false means the request was dropped, and then nothing is listed.
        auto sent = trySend(call, std::move(request), nullptr, [this](const QString& failure) { m_failure = failure; });
        // A failure stays on the line, with no listing after it.
        if (!co_await sent || call.failure())
            co_return;
    }
    auto listing = reload();
    co_await listing;
}

QCoro::Task<void> FilesState::remove(InboxEntry entry)
{
    return change(m_change, [path = entry.path](RelayAPI& api) { return ExchangeAPI::removeFromInbox(api, path); });
}

QCoro::Task<void> FilesState::createFolder(QString typed)
{
    const QString name = unicode::trimUnicodeSpacesAndTabs(typed);
    if (name.isEmpty())
        co_return;
    // The parent path is copied now, so entering another folder meanwhile does not redirect the
    // request; the listing that follows is of whichever folder is shown by then.
    auto made = change(m_change,
                       [path = m_path, name](RelayAPI& api) { return ExchangeAPI::makeInboxFolder(api, path, name); });
    co_await made;
}

QCoro::Task<void> FilesState::upload(QStringList localPaths)
{
    // This object can be destroyed while an upload is awaited, so the guard is checked after the
    // await before any member is touched.
    QPointer<FilesState> self(this);
    for (const QString& localPath : localPaths) {
        if (!self)
            co_return;
        const QFileInfo info(localPath);
        const QString name = info.fileName();
        // The outer shared_ptr keeps the request lambda copyable, as std::function requires, while
        // the inner unique_ptr can still be moved out.
        auto file = std::make_shared<std::unique_ptr<QIODevice>>(std::make_unique<QFile>(localPath));
        if (info.isDir() || !(*file)->open(QIODevice::ReadOnly)) {
            setSectionFailure(u"Не удалось прочитать «"_s + name + (info.isDir() ? u"»: это папка."_s : u"»."_s));
            continue;
        }
        // The listings run beside the next file, as they would after any change.
        if (!connected()) {
            QCoro::Task<void> listing = reload();
            Q_UNUSED(listing);
            continue;
        }
        m_uploading = Upload{name, 0};
        // Progress may be reported after the section is gone or the upload row has been cleared;
        // both cases are ignored.
        const auto progress = [self](double fraction) {
            if (!self || !self->m_uploading)
                return;
            self->m_uploading->fraction = fraction;
            Q_EMIT self->changed();
        };
        auto sent = trySend(
            m_upload,
            [path = m_path, name, file, progress](RelayAPI& api) {
                // Ownership of the open file passes to the upload here, so this request can run
                // only once per file.
                return ExchangeAPI::uploadToInbox(api, path, name, std::move(*file), progress);
            },
            [this] { m_uploading.reset(); },
            [this](const QString& failure) {
                m_uploading.reset();
                m_failure = failure;
            });
        const bool answered = co_await sent;
        if (!self)
            co_return;
        if (!answered) {
            // Dropped (signed out, or another console meanwhile): its row goes, and so do the
            // files after it, which were meant for the console that went.
            m_uploading.reset();
            Q_EMIT changed();
            co_return;
        }
        // The next file still goes, but no listing starts here, as it would wipe the message just
        // set.
        if (m_upload.failure())
            continue;
        // Dropping the task does not cancel it: a QCoro coroutine starts when called and runs on
        // without its handle.
        QCoro::Task<void> listing = reload();
        Q_UNUSED(listing);
    }
}

} // namespace zuvex
