#pragma once

#include "ZuvexCore/Relay/PendingPermission.h"

#include <QWidget>

class QBoxLayout;
class QLabel;
class QPushButton;

namespace zuvex {

class Card;
class KitLabel;

//! One permission request: what the agent wants to run and the three decision buttons, which
//! stand in a row when it fits and in a column otherwise.
class PermissionCard final : public QWidget
{
    Q_OBJECT

public:
    explicit PermissionCard(const PendingPermission& permission, QWidget* parent = nullptr);

    const PendingPermission& permission() const { return m_permission; }
    void setPermission(const PendingPermission& permission);
    //! The buttons stand in a column.
    bool stacked() const;

Q_SIGNALS:
    //! The index of the pressed choice in PermissionText::choices().
    void chosen(int choice);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fill();
    void arrange();
    void paintTokens();

    PendingPermission m_permission;
    Card* m_card;
    QLabel* m_symbol;
    KitLabel* m_title;
    QWidget* m_inputBox;
    QLabel* m_input;
    QWidget* m_buttonHolder;
    QBoxLayout* m_buttons;
    QList<QPushButton*> m_choiceButtons;
};

} // namespace zuvex
