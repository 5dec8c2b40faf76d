#pragma once

#include "ZuvexCore/Relay/PendingPermission.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace zuvex {

class PermissionCard;
class SessionController;

//! One card per pending permission request of a chat; a press sends the card's decision through
//! the controller. Holds nothing of its own: cards follow the controller's list.
class PermissionPanel final : public QWidget
{
    Q_OBJECT

public:
    //! `controller` is borrowed.
    explicit PermissionPanel(SessionController* controller, QWidget* parent = nullptr);

    //! The cards in the order of the pending requests.
    QList<PermissionCard*> cards() const;

private:
    void sync();
    void decide(PendingPermission permission, int choice);

    QPointer<SessionController> m_controller;
    QVBoxLayout* m_layout;
    QHash<QString, PermissionCard*> m_cards;
};

} // namespace zuvex
