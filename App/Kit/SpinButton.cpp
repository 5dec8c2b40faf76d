/*
 * Draws a glyph button that can turn its symbol without end. A looping animation feeds the angle,
 * and each new value asks for a repaint; `setSpinning()` starts and stops it.
 */
#include "App/Kit/SpinButton.h"

#include "App/Kit/Symbols.h"
#include "App/Kit/Theme.h"

#include <QPainter>

namespace zuvex {

SpinButton::SpinButton(Look look, QWidget* parent) : QAbstractButton(parent), m_look(std::move(look))
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setFixedSize(sizeHint());
    // Linear from 0 to 360, which look alike, so the loop has no visible jump. At 900 ms a turn,
    // 225 ms gives 90 degrees.
    m_turn.setStartValue(0.0);
    m_turn.setEndValue(360.0);
    m_turn.setDuration(m_look.turnMs);
    m_turn.setEasingCurve(QEasingCurve::Linear);
    connect(&m_turn, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_angle = value.toDouble();
        update();
    });
}

void SpinButton::setSpinning(bool spinning)
{
    // A repeated call must not restart a turn under way.
    if (m_spinning == spinning)
        return;
    m_spinning = spinning;
    if (spinning) {
        m_turn.setLoopCount(-1);
        m_turn.start();
    } else {
        // Nothing keeps ticking once the work is over.
        m_turn.stop();
        // Stopping leaves the last angle in place, so the symbol is set upright by hand.
        m_angle = 0;
        update();
    }
}

void SpinButton::paintEvent(QPaintEvent*)
{
    const Tokens t = Theme::tokens();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    if (m_look.hoverFill && (underMouse() || isDown())) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(withOpacity(t.primary, isDown() ? 0.12 : 0.07));
        painter.drawRoundedRect(QRectF(rect()), 8, 8);
    }
    // The origin moves to the centre so the rotation is about it. The hover fill is drawn before
    // this and stays still.
    painter.translate(width() / 2.0, height() / 2.0);
    painter.rotate(m_angle);
    painter.setFont(symbolFont(m_look.symbolSize));
    painter.setPen(isEnabled() ? t.secondary : t.tertiary);
    painter.drawText(QRectF(-width() / 2.0, -height() / 2.0, width(), height()), Qt::AlignCenter, m_look.glyph);
}

} // namespace zuvex
