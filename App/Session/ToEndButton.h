#pragma once

#include <QAbstractButton>

class QVariantAnimation;

namespace zuvex {

//! The round button over a chat feed that scrolls to its end.
class ToEndButton final : public QAbstractButton
{
    Q_OBJECT

public:
    explicit ToEndButton(QWidget* parent = nullptr, int size = 34);

    QSize sizeHint() const override;
    //! Shows or hides the button; animated, it scales from 0.85 and fades over 0.15 s.
    void reveal(bool shown, bool animated);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    int m_size;
    bool m_hover = false;
    bool m_shown = false;
    qreal m_reveal = 1;
    QVariantAnimation* m_animation;
};

} // namespace zuvex
