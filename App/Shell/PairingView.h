#pragma once

#include "App/Shell/PairingState.h"
#include "ZuvexCore/Support/Cancellation.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

class QAbstractButton;
class QCheckBox;
class QLabel;
class QLineEdit;

namespace zuvex {

class Clock;
class CodeCells;
class KitLabel;
class PasswordField;
class Preferences;
class RelayStore;
class Segmented;
class UrlSession;
class ZuvexButton;

//! The screen the main window shows while the device is not paired with a console: the console's
//! address with a live check of who answers there, and the sign-in by the cabinet password (with a
//! second factor when the console asks) or by a one-time pairing code.
class PairingView final : public QWidget
{
    Q_OBJECT

public:
    //! The typed address is kept in "zuvex.address" of `preferences` (the shared ones when null).
    PairingView(RelayStore* store, Preferences* preferences, QWidget* parent = nullptr);
    ~PairingView() override;

    const PairingState& state() const { return m_state; }
    //! Starts a sign-in with what is typed; nothing while one runs or without a credential.
    void submit();

Q_SIGNALS:
    //! A sign-in ended with the store holding credentials.
    void paired();
    //! The owner check stored an outcome (or the address emptied it).
    void ownerChanged();
    //! A sign-in ended, either way.
    void signInFinished();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildForm(QWidget* form);
    void buildStep(QWidget* step);
    void addressEdited(const QString& text);
    void checkAddress();
    static QCoro::Task<void> runCheck(QPointer<PairingView> self, quint64 generation, QString address,
                                      CancellationToken token, Clock* clock, UrlSession* session);
    static QCoro::Task<void> signIn(QPointer<PairingView> self, QPointer<RelayStore> store,
                                    PairingState::Request request, QString deviceName);
    void setOwner(PairingState::Owner owner);
    //! Brings every control in line with the state.
    void refresh();
    void restyle();

    QPointer<RelayStore> m_store;
    Preferences* m_preferences;
    PairingState m_state;
    quint64 m_checkGeneration = 0;
    CancellationToken m_checkToken;
    bool m_checkStarted = false;

    QLabel* m_ownerLine = nullptr;
    QWidget* m_form = nullptr;
    QWidget* m_step = nullptr;
    QLineEdit* m_address = nullptr;
    Segmented* m_way = nullptr;
    QWidget* m_passwordSection = nullptr;
    PasswordField* m_password = nullptr;
    QWidget* m_codeSection = nullptr;
    QLineEdit* m_pairCode = nullptr;
    QLabel* m_formFailure = nullptr;
    QLabel* m_storeError = nullptr;
    ZuvexButton* m_signIn = nullptr;
    QWidget* m_signInSpinner = nullptr;
    KitLabel* m_explanation = nullptr;
    CodeCells* m_cells = nullptr;
    QWidget* m_backupWell = nullptr;
    QLineEdit* m_backupCode = nullptr;
    QCheckBox* m_trust = nullptr;
    QLabel* m_stepFailure = nullptr;
    ZuvexButton* m_confirm = nullptr;
    QWidget* m_confirmSpinner = nullptr;
    QAbstractButton* m_otherPassword = nullptr;
    QAbstractButton* m_backupSwitch = nullptr;
};

} // namespace zuvex
