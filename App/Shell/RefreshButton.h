#pragma once

#include <QAbstractButton>
#include <QVariantAnimation>

namespace zuvex {

//! The toolbar's refresh button: its arrow turns, one turn in 0.9 s, while a refresh runs.
class RefreshButton final : public QAbstractButton
{
    Q_OBJECT

public:
    explicit RefreshButton(QWidget* parent = nullptr);

    void setSpinning(bool spinning);
    bool spinning() const { return m_spinning; }
    //! The arrow's turn in degrees.
    double angle() const { return m_angle; }
    QSize sizeHint() const override { return {28, 28}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_spinning = false;
    double m_angle = 0;
    QVariantAnimation m_turn;
};

} // namespace zuvex
