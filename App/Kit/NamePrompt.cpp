/*
 * Builds a small dialog from a heading, an optional message, a text field and two buttons, and
 * reports the typed text through a signal. Confirming closes the dialog first and emits
 * afterwards; cancelling just rejects. Callers may insert further fields, which stay above the
 * buttons and are read through the pointers they were given.
 */
#include "App/Kit/NamePrompt.h"

#include "App/Kit/KitLabel.h"
#include "App/Kit/Theme.h"
#include "App/Kit/ZuvexButton.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace zuvex {

NamePrompt::NamePrompt(const QString& title, const QString& text, const QString& confirm, const QString& message,
                       QWidget* parent)
    : QDialog(parent), m_field(new QLineEdit(text, this))
{
    setObjectName(u"namePrompt"_s);
    setWindowTitle(title);
    setWindowModality(Qt::WindowModal);
    // The prompt deletes itself once closed, so it has to live on the heap, and pointers to its
    // fields end with it.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 16, 18, 16);
    layout->setSpacing(10);
    auto* heading = new KitLabel(title, Theme::font(Theme::bodySize, QFont::DemiBold));
    layout->addWidget(heading);
    if (!message.isEmpty())
        layout->addWidget(new KitLabel(message, Theme::font(Theme::calloutSize), KitLabel::Ink::secondary));
    m_field->setObjectName(u"nameField"_s);
    m_field->setPlaceholderText(u"Название"_s);
    m_field->setAccessibleName(u"Название"_s);
    layout->addWidget(m_field);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* cancel = new ZuvexButton(ZuvexButton::Kind::bordered, u"Отмена"_s);
    cancel->setObjectName(u"cancelButton"_s);
    auto* ok = new ZuvexButton(ZuvexButton::Kind::primary, confirm);
    ok->setObjectName(u"confirmButton"_s);
    ok->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ok, &QPushButton::clicked, this, [this] {
        // The text goes out as typed, even when empty. Deletion after accept() waits for the event
        // loop, so a directly connected slot can still read the added fields.
        const QString typed = m_field->text();
        accept();
        Q_EMIT submitted(typed);
    });
    // The message wraps: the height is the one it takes at the prompt's width.
    resize(380, heightForWidth(380));
}

QLineEdit* NamePrompt::addField(const QString& placeholder)
{
    // The cast relies on the constructor having installed a QVBoxLayout.
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    QWidget* last = m_field;
    // The lowest field is found by its place in the layout. Without a message the first field sits
    // at index 1, so added ones land at 2, then 3.
    for (QLineEdit* field : findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly))
        if (layout->indexOf(field) > layout->indexOf(last))
            last = field;
    auto* field = new QLineEdit(this);
    field->setPlaceholderText(placeholder);
    field->setAccessibleName(placeholder);
    layout->insertWidget(layout->indexOf(last) + 1, field);
    // Tab goes from field to field, then to the buttons, as the prompt reads.
    setTabOrder(last, field);
    resize(width(), heightForWidth(width()));
    return field;
}

} // namespace zuvex
