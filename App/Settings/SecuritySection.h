#pragma once

#include "App/Settings/SecurityState.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;
class QProgressBar;
class QVBoxLayout;

namespace zuvex {

class CodeCells;
class KitLabel;
class PasswordField;
class RelayStore;
class SectionBody;
class Segmented;
class StateRow;
class Workspace;
class ZuvexButton;

//! The page of the cabinet window's "security" section: the account's password, the second
//! sign-in factor and the signed-in devices. It shows its state and starts the state's calls.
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

private:
    //! One piece of the two-factor block, built again only when what it is built from changes.
    struct Piece
    {
        //! An empty stand-in until the first refresh builds the piece.
        QWidget* widget = nullptr;
        std::optional<QString> key;
    };

    void buildPassword();
    void buildTwoFactor();
    void buildDevices();
    QWidget* buildCodeField();
    QWidget* buildCodeActions();
    QWidget* buildPicker();
    QWidget* buildStepOne();
    QWidget* buildStepTwo();
    QWidget* buildBackup();
    //! Puts `build()` in the piece's place when its key changed.
    void place(Piece& piece, const QString& key, const std::function<QWidget*()>& build);
    void askToSignOutHere();

    //! Brings every control in line with the state.
    void refresh();
    void refreshPassword();
    void refreshTwoFactor();
    void refreshDevices();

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
    QProgressBar* m_loading = nullptr;
    StateRow* m_unsupported = nullptr;
    StateRow* m_stateRow = nullptr;
    Piece m_codeField;
    QLineEdit* m_codeEntry = nullptr;
    QWidget* m_codeActions = nullptr;
    ZuvexButton* m_renew = nullptr;
    ZuvexButton* m_turnOff = nullptr;
    QWidget* m_picker = nullptr;
    Segmented* m_method = nullptr;
    Piece m_stepOne;
    ZuvexButton* m_begin = nullptr;
    Piece m_stepTwo;
    CodeCells* m_cells = nullptr;
    KitLabel* m_stepTwoCaption = nullptr;
    ZuvexButton* m_confirm = nullptr;
    Piece m_backup;
    KitLabel* m_twoFactorNote = nullptr;

    QWidget* m_deviceList = nullptr;
    QVBoxLayout* m_deviceLayout = nullptr;
    QList<PairedDevice> m_shownDevices;
    std::optional<QString> m_shownOwnId;
    KitLabel* m_devicesNote = nullptr;
    ZuvexButton* m_signOutOthers = nullptr;
    ZuvexButton* m_signOutHere = nullptr;
    KitLabel* m_signOutNote = nullptr;
};

} // namespace zuvex
