#pragma once

#include <QWidget>

class QLineEdit;

namespace zuvex {

//! A one-time code drawn as six cells over a hidden field that takes the typing; it signals
//! `completed` once as soon as six digits are present.
class CodeCells final : public QWidget
{
    Q_OBJECT

public:
    struct Filtered
    {
        //! Only the characters with a numeric value, the first six of them.
        QString code;
        bool complete = false;
    };
    //! The input rule for one change of the code.
    static Filtered filterInput(const QString& text);
    //! The active cell for a code of `length` characters; -1 without focus.
    static int activeCell(qsizetype length, bool focused);
    //! The character shown in cell `index`.
    static QString cellText(const QString& code, int index);

    explicit CodeCells(bool leading, QWidget* parent = nullptr);

    QString code() const;
    //! A caller's code is shown as it is until the next change.
    void setCode(const QString& code);
    QLineEdit* entry() const { return m_entry; }
    QRect cellRect(int index) const;

    QSize sizeHint() const override;

Q_SIGNALS:
    void completed();
    void codeChanged(const QString& code);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void edited(const QString& text);
    int rowLeft() const;

    QLineEdit* m_entry;
    bool m_leading;
    //! The code as the last change left it: an edit that leaves it as it was completes nothing.
    QString m_shown;
};

} // namespace zuvex
