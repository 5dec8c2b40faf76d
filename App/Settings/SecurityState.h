#pragma once

#include "ZuvexCore/Cabinet/PairedDevice.h"
#include "ZuvexCore/Cabinet/TwoFactorStatus.h"

#include <QList>
#include <QString>

#include <optional>

namespace zuvex {

//! Everything the security section shows and decides, without pixels: the password form, the
//! two-factor block and the device list. Passwords, codes and the set-up's key live only here,
//! in memory, for as long as the section does.
class SecurityState final
{
public:
    // ---- password

    //! The line beside "Сменить пароль".
    struct PasswordLine
    {
        enum class Ink { danger, secondary, tertiary };
        QString text;
        Ink ink = Ink::tertiary;
        bool operator==(const PasswordLine&) const = default;
    };
    PasswordLine passwordLine() const;
    //! Counted in user-perceived characters; nothing is trimmed.
    bool canSavePassword() const;
    //! What goes out: the fields as typed.
    struct PasswordChange
    {
        QString current;
        QString next;
    };
    //! Clears the note; the change to send.
    PasswordChange beginPasswordChange();
    //! The outcome of the change; a failure keeps what was typed.
    void passwordChanged(std::optional<QString> failure);

    // ---- two-factor sign-in

    enum class Block { loading, unsupported, on, off };
    Block block() const;
    //! The method the block speaks of: the status's while on (absent reads as the app).
    TwoFactorStatus::Method shownMethod() const;
    QString stateSubtitle() const;
    //! "Новые резервные коды" and "Выключить".
    bool codeActionsEnabled() const;
    //! "Включить двухфакторный вход".
    bool canConfirm() const;
    //! The set-up has a key as a URI: the QR row shows instead of "Показать QR".
    bool showsQr() const;
    QString beginButtonTitle() const;
    QString stepOneTitle() const;
    QString stepTwoTitle() const;
    QString stepTwoCaption() const;
    QString codeFieldTitle() const;
    //! The backup codes as they go to the clipboard: one a line.
    QString backupText() const;
    //! Shown whenever codes were received: they stay beside an unknown state too, so that a
    //! failed reload cannot hide codes the owner has not saved yet.
    bool showsBackup() const { return !backup.isEmpty(); }

    //! The picker moved (not its first showing): the set-up and the code go.
    void methodChosen(TwoFactorStatus::Method chosen);

    // ---- devices

    //! This device's own entries first, then the others, each in the console's order.
    static QList<PairedDevice> orderedDevices(const QList<PairedDevice>& devices, const std::optional<QString>& ownId);
    //! Whether the id names this device; an absent or empty own id names none.
    static bool isOwn(const PairedDevice& device, const std::optional<QString>& ownId);
    //! "Выйти на всех других устройствах" shows while some listed device is not this one.
    bool showsSignOutOthers(const std::optional<QString>& ownId) const;
    //! The devices that button signs out, in list order; none while this device's id is unknown,
    //! since any of them could be this device.
    QList<PairedDevice> othersToSignOut(const std::optional<QString>& ownId) const;
    //! Why the button did nothing.
    static QString unknownOwnIdText();

    // ---- the fields of the page

    QList<PairedDevice> devices;
    //! The failure of the last device list load, shown under the list that stayed.
    std::optional<QString> devicesNote;

    QString current;
    QString next;
    QString repeatNext;
    std::optional<QString> passwordNote;
    bool passwordFailed = false;

    std::optional<TwoFactorStatus> twoFactor;
    bool twoFactorMissing = false;
    std::optional<TwoFactorSetup> setup;
    TwoFactorStatus::Method method = TwoFactorStatus::Method::totp;
    QString code;
    QList<QString> backup;
    std::optional<QString> twoFactorNote;
};

} // namespace zuvex
