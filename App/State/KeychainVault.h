#pragma once

#include "App/Platform/Keychain.h"
#include "ZuvexCore/Live/CredentialsVault.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace zuvex {

class Preferences;

//! The device's credentials as one Secret Service item, and nowhere else. Credentials an older
//! version left in a plain file (or an older keychain) are moved into the item when found.
class KeychainVault final : public CredentialsVault
{
public:
    //! The application's keychain service name; every vault of the application shares it.
    static const QString serviceName;

    struct Places
    {
        Keychain* keychain = nullptr;
        Preferences* preferences = nullptr;
        //! An older keychain holding the same item; none on Linux, where there was no earlier one.
        Keychain* legacyKeychain = nullptr;
        //! The user's data folder holding "ZUVEX AI/"; absent when the system names none.
        std::optional<QString> applicationSupport;
    };

    //! Over the desktop's keychain and preferences, with the application's service name.
    explicit KeychainVault(QString account = QStringLiteral("device-credentials"));
    KeychainVault(QString service, QString account, Places places);

    const QString& service() const { return m_service; }
    const QString& account() const { return m_account; }

    //! Starts reading the item ahead of `load()`, which then takes that answer.
    void prefetch();
    //! After `readWithoutBlocking()`, credentials found in the old file are moved into the item
    //! without waiting for the keychain; the file goes once the item is written.
    std::optional<RelayCredentials> load() override;
    bool save(const RelayCredentials& credentials) override;
    void clear() override;
    QCoro::Task<std::optional<RelayCredentials>> loadWithoutBlocking() override;
    QCoro::Task<bool> saveWithoutBlocking(RelayCredentials credentials) override;
    QCoro::Task<void> clearWithoutBlocking() override;
    //! Reads the item without holding up this thread (the keychain may wait for the user to
    //! unlock it) and keeps the answer for the next `load()`. Gives a Russian text for the user
    //! when the item could not be read: the unlock was cancelled, the keychain refused or is away.
    QCoro::Task<std::optional<QString>> readWithoutBlocking();

    //! "ZUVEX AI/device.json" for the application's account, else "ZUVEX AI/<account>.json".
    std::optional<QString> legacyFilePath() const;

private:
    //! What the item's answer gives, the legacy item tried where the item is missing.
    std::optional<RelayCredentials> migrateLegacyItem();
    void removeLegacyFile();
    static void removeFile(const std::optional<QString>& path);
    static QCoro::Task<bool> write(Keychain* keychain, QString service, QString account, QByteArray data,
                                   std::optional<QString> legacyFile);
    static QCoro::Task<void> remove(Keychain* keychain, Keychain* legacyKeychain, QString service, QString account);

    QString m_service;
    QString m_account;
    Places m_places;
    std::optional<Keychain::Result> m_answered;
};

} // namespace zuvex
