#pragma once

#include "App/Settings/SecurityState.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace zuvex {

class CodeCells;
class DeviceRow;
class KitLabel;
class PasswordField;
class RelayAPI;
class RelayStore;
class SectionBody;
class Workspace;
class ZuvexButton;

//! The page of the cabinet window's "security" section: the account's password, the second
//! sign-in factor and the signed-in devices. Every console call goes through the store's client,
//! read afresh for each call; an answer that comes after that client was dropped or replaced
//! (a sign-out) is not shown.
class SecuritySection final : public QWidget
{
    Q_OBJECT

public:
    //! Neither argument is owned; both outlive the section.
    SecuritySection(RelayStore* store, Workspace* workspace, QWidget* parent = nullptr);
    ~SecuritySection() override;

    const SecurityState& state() const { return m_state; }

Q_SIGNALS:
    //! An operation (the first load, a press) ended and the page shows its outcome.
    void settled();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    using Self = QPointer<SecuritySection>;

    void buildPassword();
    void buildDevices();
    void askToSignOutHere();
    void signOutHere();

    static QCoro::Task<void> load(Self self);
    static QCoro::Task<void> savePassword(Self self);
    static QCoro::Task<void> signOutOthers(Self self);
    static QCoro::Task<void> forget(Self self, QString id);
    //! The device list anew; a failure keeps the list shown and says why.
    static QCoro::Task<void> reloadDevices(Self self);
    static QCoro::Task<void> beginSetup(Self self);
    static QCoro::Task<void> confirmSetup(Self self);
    static QCoro::Task<void> sendTelegramCode(Self self);
    static QCoro::Task<void> renewBackupCodes(Self self);
    static QCoro::Task<void> turnOffTwoFactor(Self self);
    //! The two-factor state anew: none when it cannot be read.
    static QCoro::Task<void> reloadTwoFactor(Self self);

    std::shared_ptr<RelayAPI> client() const;
    std::optional<QString> ownId() const;
    //! Whether an answer on `api` still counts: the section lives and the store keeps that client.
    static bool current(const Self& self, const std::shared_ptr<RelayAPI>& api);
    void finish();

    //! Brings every control in line with the state.
    void refresh();
    void refreshTwoFactor();
    void rebuildTwoFactor();
    void refreshDevices();

    QPointer<RelayStore> m_store;
    QPointer<Workspace> m_workspace;
    SecurityState m_state;
    bool m_loadStarted = false;

    SectionBody* m_body = nullptr;
    PasswordField* m_current = nullptr;
    PasswordField* m_next = nullptr;
    PasswordField* m_repeat = nullptr;
    ZuvexButton* m_savePassword = nullptr;
    KitLabel* m_passwordNote = nullptr;

    QWidget* m_twoFactor = nullptr;
    QVBoxLayout* m_twoFactorLayout = nullptr;
    //! What the block was last built for; a change of it builds the block anew.
    QString m_twoFactorShape;
    CodeCells* m_cells = nullptr;
    QWidget* m_codeField = nullptr;
    QList<QPointer<ZuvexButton>> m_codeActions;
    QPointer<ZuvexButton> m_confirm;

    QWidget* m_deviceList = nullptr;
    QVBoxLayout* m_deviceLayout = nullptr;
    QList<PairedDevice> m_shownDevices;
    std::optional<QString> m_shownOwnId;
    KitLabel* m_devicesNote = nullptr;
    ZuvexButton* m_signOutOthers = nullptr;
    ZuvexButton* m_signOutHere = nullptr;
    KitLabel* m_signOutNote = nullptr;
    std::optional<QString> m_signOutMessage;
};

} // namespace zuvex
