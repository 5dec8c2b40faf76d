/*
 * Keeps the sign-in credentials as one keychain item and brings in copies from two older places.
 * load() tries the item, then, where the item is missing, the older keychain, and last the plain
 * file. What it finds in an older place is written to the item, and the old copy goes only after
 * that write succeeds. The calls named WithoutBlocking are the awaitable counterparts. They share
 * m_answered with load(): readWithoutBlocking() fills it, load() uses it up, and a non-blocking
 * save or clear drops it.
 */
#include "App/State/KeychainVault.h"

#include "App/Platform/Keychain.h"
#include "App/Platform/Preferences.h"
#include "ZuvexCore/Support/Logging.h"

#include <QFile>
#include <QStandardPaths>

#include <utility>

using namespace Qt::StringLiterals;

namespace zuvex {

const QString KeychainVault::serviceName = u"app.zuvex.desktop"_s;

namespace {

// Plain lines of the keychain's log, not the feed log: they say what the keychain did, never what it holds.
void logFailure(const QString& message, const Keychain::Result& result)
{
    const QString status = result.message.isEmpty() ? u"код "_s + QString::number(int(result.status)) : result.message;
    qCWarning(keychainLog).noquote() << u"ZUVEX AI: %1 (%2)"_s.arg(message, status);
}

} // namespace

KeychainVault::KeychainVault(QString account)
    : KeychainVault(serviceName, std::move(account),
                    Places{Keychain::system(), Preferences::shared(), nullptr,
                           [] {
                               // An empty location must become an absent one; otherwise the old
                               // file's path would start at the root, as "/ZUVEX AI/device.json".
                               const QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
                               return dir.isEmpty() ? std::nullopt : std::optional(dir);
                           }()})
{
}

KeychainVault::KeychainVault(QString service, QString account, Places places)
    : m_service(std::move(service))
    , m_account(std::move(account))
    , m_places(std::move(places))
{
}

std::optional<QString> KeychainVault::legacyFilePath() const
{
    if (!m_places.applicationSupport)
        return std::nullopt;
    const QString name = m_account == u"device-credentials"_s ? u"device.json"_s : m_account + u".json"_s;
    return *m_places.applicationSupport + u"/ZUVEX AI/"_s + name;
}

void KeychainVault::prefetch()
{
    m_places.keychain->prefetch(m_service, m_account);
}

QCoro::Task<std::optional<QString>> KeychainVault::readWithoutBlocking()
{
    auto reading = m_places.keychain->readWithoutBlocking(m_service, m_account);
    Keychain::Result item = co_await reading;
    // Both fields are copied out first, because item is moved into m_answered before they are
    // looked at.
    const Keychain::Status status = item.status;
    const Keychain::Refusal refusal = item.refusal;
    m_answered = std::move(item);
    // A missing item is no failure: it gives no text, and load() goes on to the older places.
    if (status != Keychain::Status::failed)
        co_return std::nullopt;
    switch (refusal) {
    case Keychain::Refusal::cancelledByUser:
        co_return u"Связка ключей осталась запертой — разблокировку отменили, и сохранённый вход не прочитан. "
                  u"Войдите снова или разблокируйте связку и откройте приложение заново."_s;
    case Keychain::Refusal::denied:
        co_return u"Связка ключей не дала прочесть сохранённый вход. Войдите снова."_s;
    case Keychain::Refusal::unreachable:
        co_return u"Связка ключей не отвечает — сохранённый вход не прочитан. Войдите снова."_s;
    case Keychain::Refusal::other:
        break;
    }
    co_return u"Связка ключей не отдала сохранённый вход. Войдите снова."_s;
}

std::optional<RelayCredentials> KeychainVault::load()
{
    // Taking the answer empties m_answered, so it serves one load() and the next asks the keychain
    // again. Further down, `answered` also tells whether the move from the file may block.
    std::optional<Keychain::Result> answered = std::exchange(m_answered, std::nullopt);
    const Keychain::Result item = answered ? std::move(*answered) : m_places.keychain->read(m_service, m_account);
    switch (item.status) {
    case Keychain::Status::ok:
        // Data that does not parse falls through to the old file, without trying the older
        // keychain.
        if (auto credentials = RelayCredentials::fromJson(item.data))
            return credentials;
        break;
    case Keychain::Status::notFound:
        if (auto moved = migrateLegacyItem())
            return moved;
        break;
    case Keychain::Status::failed:
        logFailure(u"связка ключей не отдала запись"_s, item);
        break;
    }

    const auto path = legacyFilePath();
    if (!path)
        return std::nullopt;
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const auto fromFile = RelayCredentials::fromJson(file.readAll());
    file.close();
    if (!fromFile)
        return std::nullopt;
    // A refused save leaves the file in place for the next start. After a read that let the
    // thread go on, the move does too: the keychain may wait for its unlock as long as the user
    // likes, and the credentials from the file serve meanwhile.
    if (answered) {
        // The started write goes on after this task object is destroyed; it holds its own copies
        // of the data and the path.
        QCoro::Task<bool> moving = saveWithoutBlocking(*fromFile);
    } else {
        save(*fromFile);
    }
    return fromFile;
}

QCoro::Task<std::optional<RelayCredentials>> KeychainVault::loadWithoutBlocking()
{
    // The item's answer is kept for load(), which then asks the keychain nothing more.
    auto reading = readWithoutBlocking();
    // The text for the user is dropped here; a caller that wants to show it awaits
    // readWithoutBlocking() and then calls load().
    co_await reading;
    co_return load();
}

bool KeychainVault::save(const RelayCredentials& credentials)
{
    // Written over in place: deleting first and then failing to add would lose the sign-in.
    const Keychain::Result written = m_places.keychain->write(m_service, m_account, credentials.toJson());
    if (written.status != Keychain::Status::ok) {
        logFailure(u"связка ключей не приняла запись"_s, written);
        return false;
    }
    // Only now is the file spare: had it gone earlier, a refused write could lose the last copy.
    removeLegacyFile();
    return true;
}

QCoro::Task<bool> KeychainVault::saveWithoutBlocking(RelayCredentials credentials)
{
    // A kept answer predates this write, and the next load() would return the old credentials from
    // it.
    m_answered.reset();
    // The static coroutine gets values and the keychain pointer, not this vault, so it can finish
    // after the vault is gone; the keychain must outlive it.
    return write(m_places.keychain, m_service, m_account, credentials.toJson(), legacyFilePath());
}

QCoro::Task<bool> KeychainVault::write(Keychain* keychain, QString service, QString account, QByteArray data,
                                       std::optional<QString> legacyFile)
{
    auto writing = keychain->writeWithoutBlocking(std::move(service), std::move(account), std::move(data));
    const Keychain::Result written = co_await writing;
    if (written.status != Keychain::Status::ok) {
        logFailure(u"связка ключей не приняла запись"_s, written);
        co_return false;
    }
    removeFile(legacyFile);
    co_return true;
}

QCoro::Task<void> KeychainVault::clearWithoutBlocking()
{
    // The kept answer and the file both go before any wait: a load() made meanwhile could
    // otherwise bring the sign-in back from either.
    m_answered.reset();
    removeLegacyFile();
    return remove(m_places.keychain, m_places.legacyKeychain, m_service, m_account);
}

QCoro::Task<void> KeychainVault::remove(Keychain* keychain, Keychain* legacyKeychain, QString service, QString account)
{
    // Both removals start before the first wait, ahead of any later write of the item.
    auto removing = keychain->removeWithoutBlocking(service, account);
    std::optional<QCoro::Task<Keychain::Result>> removingLegacy;
    if (legacyKeychain)
        removingLegacy.emplace(legacyKeychain->removeWithoutBlocking(service, account));
    co_await removing;
    if (removingLegacy)
        co_await *removingLegacy;
}

void KeychainVault::clear()
{
    m_places.keychain->remove(m_service, m_account);
    if (m_places.legacyKeychain)
        m_places.legacyKeychain->remove(m_service, m_account);
    removeLegacyFile();
}

std::optional<RelayCredentials> KeychainVault::migrateLegacyItem()
{
    const QString flag = u"zuvex.keychain.migrated."_s + m_account;
    if (m_places.preferences->boolValue(flag).value_or(false))
        return std::nullopt;
    // Set before reading, so the move is tried once per account whatever comes of it.
    m_places.preferences->setBool(flag, true);
    if (!m_places.legacyKeychain)
        return std::nullopt;

    const Keychain::Result legacy = m_places.legacyKeychain->read(m_service, m_account);
    if (legacy.status == Keychain::Status::notFound)
        return std::nullopt;
    // An item that was read but does not parse ends like a refused one: logged, nothing moved, and
    // the item left where it is.
    const auto credentials = legacy.status == Keychain::Status::ok ? RelayCredentials::fromJson(legacy.data) : std::nullopt;
    if (!credentials) {
        logFailure(u"старая связка не отдала запись"_s, legacy);
        return std::nullopt;
    }
    // The credentials are returned even when this save fails, so they serve the current run either
    // way; the older item is removed only after the new one is written.
    if (save(*credentials)) {
        m_places.legacyKeychain->remove(m_service, m_account);
        qCInfo(keychainLog).noquote() << u"ZUVEX AI: вход перенесён в связку защиты данных"_s;
    }
    return credentials;
}

void KeychainVault::removeLegacyFile()
{
    removeFile(legacyFilePath());
}

void KeychainVault::removeFile(const std::optional<QString>& path)
{
    // QFile::remove on a file that does not exist just returns false, so callers need not check
    // first.
    if (path)
        QFile::remove(*path);
}

} // namespace zuvex
