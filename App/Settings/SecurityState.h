#pragma once

#include "App/State/SectionState.h"
#include "ZuvexCore/Cabinet/PairedDevice.h"
#include "ZuvexCore/Cabinet/TwoFactorStatus.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <map>
#include <optional>

namespace zuvex {

class Workspace;

//! Everything the security section shows and decides, without pixels: the password form, the
//! two-factor block and the device list, and the calls that read and change them. Passwords,
//! codes and the set-up's key live only here, in memory, for as long as the section does.
class SecurityState final : public SectionState
{
    Q_OBJECT

public:
    //! Neither is owned; both outlive the state. Without a store nothing is ever sent.
    explicit SecurityState(RelayStore* store = nullptr, Workspace* workspace = nullptr, QObject* parent = nullptr);

    // ---- what the page does; each ends in one `settled` unless a newer answer took its place

    //! The device list, then the two-factor state.
    QCoro::Task<void> load();
    QCoro::Task<void> savePassword();
    //! Closes the open chats and forgets this device's sign-in; nothing is sent.
    void signOutHere();
    QCoro::Task<void> signOutOthers();
    QCoro::Task<void> forget(QString id);
    QCoro::Task<void> beginSetup();
    //! Nothing happens while `canConfirm` is false.
    QCoro::Task<void> confirmSetup();
    QCoro::Task<void> sendTelegramCode();
    QCoro::Task<void> renewBackupCodes();
    QCoro::Task<void> turnOffTwoFactor();

    // ---- what is typed

    void setCurrent(const QString& text);
    void setNext(const QString& text);
    void setRepeatNext(const QString& text);
    void setCode(const QString& text);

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
    //! This device's id at the console, while paired.
    std::optional<QString> ownId() const;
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
    //! Why "Выйти на всех других устройствах" did nothing.
    std::optional<QString> signOutNote;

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

Q_SIGNALS:
    //! An operation (the first load, a press) ended and its outcome is in the state.
    void settled();
    //! The console issued a set-up: the code it asks for can be typed now.
    void setupIssued();

private:
    //! The device list anew; a failure keeps the list and says why. False once it no longer counts.
    QCoro::Task<bool> readDevices();
    //! The two-factor state anew: none when it cannot be read.
    QCoro::Task<void> reloadTwoFactor();
    //! Leaves the page as it is without a console, or loads it anew for a new sign-in once it was
    //! loaded: nothing of the account it showed stays. What is typed into the password fields
    //! stays, as the user's own.
    void forgetAccount();
    void edit(QString& field, const QString& text);

    QPointer<Workspace> m_workspace;
    //! Whether the page was ever loaded; until then a new sign-in waits for the first load.
    bool m_loadAsked = false;
    SectionCall m_devicesRead;
    SectionCall m_twoFactorRead;
    SectionCall m_passwordChange;
    SectionCall m_signOutOthers;
    //! One per device, so that signing out two devices side by side drops neither.
    std::map<QString, SectionCall> m_forgets;
    SectionCall m_setup;
    SectionCall m_confirm;
    SectionCall m_telegramCode;
    SectionCall m_renew;
    SectionCall m_turnOff;
};

} // namespace zuvex
