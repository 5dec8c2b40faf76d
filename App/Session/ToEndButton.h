#pragma once

#include <QAbstractButton>

namespace zuvex {

//! The round button over a chat feed that scrolls to its end.
class ToEndButton final : public QAbstractButton
{
    Q_OBJECT

public:
    explicit ToEndButton(QWidget* parent = nullptr, int size = 34);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    int m_size;
    bool m_hover = false;
};

} // namespace zuvex
