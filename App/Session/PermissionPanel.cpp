/*
 * Keeps one PermissionCard per pending request and passes decisions on to the controller. sync()
 * runs once at construction and then on each change the feed reports, matching cards to requests
 * by requestId. A button or the shortcut ends in decide(), which does not touch the cards: they
 * change when the controller's list does.
 */
#include "App/Session/PermissionPanel.h"

#include "App/Session/PermissionCard.h"
#include "App/Session/PermissionText.h"
#include "ZuvexCore/Live/SessionController.h"

#include <QKeySequence>
#include <QShortcut>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace zuvex {

PermissionPanel::PermissionPanel(SessionController* controller, QWidget* parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_layout(new QVBoxLayout(this))
{
    setObjectName(u"permissionPanel"_s);
    m_layout->setContentsMargins(16, 8, 16, 8);
    m_layout->setSpacing(8);
    connect(controller->feed(), &SessionFeed::pendingPermissionsChanged, this, &PermissionPanel::sync);
    // With several cards, Ctrl+Return allows the first, the oldest request.
    auto* allow = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), this);
    auto* allowEnter = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Enter), this);
    for (QShortcut* s : {allow, allowEnter})
        connect(s, &QShortcut::activated, this, [this] {
            const QList<PermissionCard*> shown = cards();
            if (!shown.isEmpty())
                decide(shown.first()->permission(), 0);
        });
    sync();
}

QList<PermissionCard*> PermissionPanel::cards() const
{
    QList<PermissionCard*> out;
    // Read from the layout because m_cards is a hash and has no order.
    for (int i = 0; i < m_layout->count(); ++i)
        if (auto* card = qobject_cast<PermissionCard*>(m_layout->itemAt(i)->widget()))
            out.append(card);
    return out;
}

void PermissionPanel::sync()
{
    if (!m_controller)
        return;
    const QList<PendingPermission>& pending = m_controller->pendingPermissions();
    QHash<QString, PermissionCard*> kept;
    for (const PendingPermission& p : pending) {
        // take() moves each card still wanted out of m_cards, so what remains after the loop is
        // exactly the cards whose requests are gone.
        PermissionCard* card = m_cards.take(p.requestId);
        if (!card) {
            card = new PermissionCard(p, this);
            // The request is read from the card at the press, so a card updated by setPermission()
            // sends its current one.
            connect(card, &PermissionCard::chosen, this,
                    [this, card](int choice) { decide(card->permission(), choice); });
        } else {
            card->setPermission(p);
        }
        kept.insert(p.requestId, card);
    }
    // Later: the card may be the one whose button is being pressed.
    for (PermissionCard* gone : std::as_const(m_cards)) {
        m_layout->removeWidget(gone);
        gone->hide();
        gone->deleteLater();
    }
    m_cards = kept;
    // Lay the cards out again in the list's order.
    for (const PendingPermission& p : pending)
        m_layout->removeWidget(m_cards.value(p.requestId));
    for (const PendingPermission& p : pending) {
        PermissionCard* card = m_cards.value(p.requestId);
        m_layout->addWidget(card);
        card->show();
    }
}

// The request comes by value: the card it was read from may be updated or dropped while the
// controller works on the decision.
void PermissionPanel::decide(PendingPermission permission, int choice)
{
    if (!m_controller)
        return;
    // The controller drops the card at once and brings it back when the console refuses.
    QCoro::Task<void> sent =
        m_controller->decidePermission(std::move(permission), PermissionText::choices().at(choice).decision);
    Q_UNUSED(sent);
}

} // namespace zuvex
