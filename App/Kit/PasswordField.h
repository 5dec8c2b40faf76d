#pragma once

#include <QFrame>

class QLineEdit;
class QToolButton;

namespace zuvex {

//! A password entry in a rounded well, with an eye button that shows or hides the characters.
class PasswordField final : public QFrame
{
    Q_OBJECT

public:
    //! What the eye button shows for a visibility.
    struct Eye
    {
        QString symbol;
        QString tooltip;
        bool accent = false;
    };
    static Eye eye(bool visible);

    PasswordField(const QString& placeholder, int fieldPadding, QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);
    bool visible() const { return m_visible; }
    QLineEdit* entry() const { return m_entry; }

    //! The eye button's action: toggle, then keep typing in the field.
    void toggleVisible();

Q_SIGNALS:
    //! Return was pressed in the field.
    void submitted();
    void textChanged(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateEye();

    QLineEdit* m_entry;
    QToolButton* m_eye;
    bool m_visible = false;
};

} // namespace zuvex
