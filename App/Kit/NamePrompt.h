#pragma once

#include <QDialog>

class QLineEdit;

namespace zuvex {

//! A window-modal prompt for one name: a title, the field "Название", an optional message, the
//! confirming button and "Отмена". Shown with open(); Esc and "Отмена" only close it.
class NamePrompt final : public QDialog
{
    Q_OBJECT

public:
    NamePrompt(const QString& title, const QString& text, const QString& confirm, const QString& message,
               QWidget* parent);

    QLineEdit* field() const { return m_field; }
    //! A further one-line field below the others, read by the caller when `submitted` comes.
    QLineEdit* addField(const QString& placeholder);

Q_SIGNALS:
    //! The confirming button was pressed with this text, untrimmed.
    void submitted(const QString& text);

private:
    QLineEdit* m_field;
};

} // namespace zuvex
