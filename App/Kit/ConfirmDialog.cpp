/*
 * Builds a fixed-width confirmation whose buttons end the dialog through QDialog's own accept and
 * reject. The constructor lays out title, message and button row; `addField` may later put one
 * line edit between message and buttons, relying on that layout's order. The dialog owns its
 * widgets through Qt parenting.
 */
#include "App/Kit/ConfirmDialog.h"

#include "App/Kit/KitLabel.h"
#include "App/Kit/Theme.h"
#include "App/Kit/ZuvexButton.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

constexpr int kTextWidth = 340;

} // namespace

ConfirmDialog::ConfirmDialog(const QString& title, const QString& message, const QString& confirm, QWidget* parent,
                             Role role)
    : QDialog(parent)
    , m_confirm(new ZuvexButton(role == Role::destructive ? ZuvexButton::Kind::bordered : ZuvexButton::Kind::primary,
                                confirm, this))
    , m_cancel(new ZuvexButton(ZuvexButton::Kind::bordered, u"Отмена"_s, this))
{
    setWindowTitle(title);
    setWindowModality(Qt::WindowModal);
    // Closing deletes the dialog along with its field and buttons, so pointers to them must not be
    // kept beyond that.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 18, 20, 16);
    layout->setSpacing(10);
    auto* heading = new KitLabel(title, Theme::font(Theme::bodySize, QFont::DemiBold), KitLabel::Ink::primary, this);
    heading->setObjectName(u"confirmTitle"_s);
    auto* text = new KitLabel(message, Theme::font(Theme::calloutSize), KitLabel::Ink::secondary, this);
    text->setObjectName(u"confirmMessage"_s);
    // A known width, so that the wrapped message gets the height it needs.
    heading->setFixedWidth(kTextWidth);
    text->setFixedWidth(kTextWidth);
    layout->addWidget(heading);
    layout->addWidget(text);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_confirm);
    layout->addSpacing(4);
    layout->addLayout(buttons);
    m_confirm->setObjectName(u"confirmButton"_s);
    m_cancel->setObjectName(u"cancelButton"_s);
    m_confirm->setDestructive(role == Role::destructive);
    (role == Role::destructive ? m_cancel : m_confirm)->setDefault(true);
    connect(m_confirm, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The window follows its layout's size hint, so it grows by itself when `addField` inserts a
    // row.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Tab follows the row as it reads: the buttons were made in the other order.
    setTabOrder(m_cancel, m_confirm);
}

QLineEdit* ConfirmDialog::addField(const QString& prompt)
{
    // There is at most one field: a second call returns the first and ignores the new prompt.
    if (m_field)
        return m_field;
    m_field = new QLineEdit(this);
    m_field->setObjectName(u"confirmField"_s);
    m_field->setPlaceholderText(prompt);
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    // Index 2 is just below the heading (0) and the message (1); another row added above in the
    // constructor would shift it.
    layout->insertWidget(2, m_field);
    // A field made last would come last in the Tab order, so the chain is set again as field,
    // cancel, confirm.
    setTabOrder(m_field, m_cancel);
    setTabOrder(m_cancel, m_confirm);
    m_field->setFocus();
    return m_field;
}

} // namespace zuvex
