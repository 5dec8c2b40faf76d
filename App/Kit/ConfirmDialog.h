#pragma once

#include <QDialog>

class QLineEdit;

namespace zuvex {

class ZuvexButton;

//! A window-modal confirmation of the composer: a title, a message, an optional one-line field and
//! the confirming and the cancelling button. Opened with open(); `accepted` carries the answer.
class ConfirmDialog final : public QDialog
{
    Q_OBJECT

public:
    //! A destructive confirmation draws its button in the danger colour, and Return cancels it.
    enum class Role { plain, destructive };

    ConfirmDialog(const QString& title, const QString& message, const QString& confirm, QWidget* parent,
                  Role role = Role::plain);

    //! Adds the field with its prompt; empty until typed in.
    QLineEdit* addField(const QString& prompt);
    QLineEdit* field() const { return m_field; }
    ZuvexButton* confirmButton() const { return m_confirm; }
    ZuvexButton* cancelButton() const { return m_cancel; }

private:
    QLineEdit* m_field = nullptr;
    ZuvexButton* m_confirm;
    ZuvexButton* m_cancel;
};

} // namespace zuvex
