#pragma once

#include <QAbstractButton>
#include <QVariantAnimation>

namespace zuvex {

//! A button whose symbol turns about its centre, one full turn per period, while a piece of work
//! runs; nothing ticks while it stands still.
class SpinButton : public QAbstractButton
{
    Q_OBJECT

public:
    struct Look
    {
        QString glyph;      //!< from symbolGlyph
        double symbolSize = 16;
        int turnMs = 900;   //!< one full turn
        QSize size{28, 28};
        bool hoverFill = true; //!< a faint rounded fill under the pointer
    };

    explicit SpinButton(Look look, QWidget* parent = nullptr);

    void setSpinning(bool spinning);
    bool spinning() const { return m_spinning; }
    //! The symbol's turn in degrees.
    double angle() const { return m_angle; }
    QSize sizeHint() const override { return m_look.size; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Look m_look;
    bool m_spinning = false;
    double m_angle = 0;
    QVariantAnimation m_turn;
};

} // namespace zuvex
