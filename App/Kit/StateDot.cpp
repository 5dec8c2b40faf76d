/*
 * Paints a small dot whose colour follows a session state. `setState()` repaints only on a change,
 * and the colour is worked out from the current theme at every paint.
 */
#include "App/Kit/StateDot.h"

#include <QPainter>

namespace zuvex {

StateDot::StateDot(SessionState state, QWidget* parent) : QWidget(parent), m_state(state)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QColor StateDot::fill(SessionState state, const Tokens& tokens)
{
    switch (state) {
    case SessionState::idle:
        return withOpacity(tokens.secondary, 0.5);
    case SessionState::running:
        return tokens.ok;
    case SessionState::waitingPermission:
        return Color::fromHex(tokens.storedAccent);
    case SessionState::error:
        return tokens.danger;
    }
    // Reached only by a value outside the named states; the switch has no default case.
    return tokens.secondary;
}

void StateDot::setState(SessionState state)
{
    if (m_state != state) {
        m_state = state;
        update();
    }
}

void StateDot::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill(m_state, Theme::tokens()));
    const QPointF centre = QRectF(rect()).center();
    // Radius 4 around the centre: a larger frame does not enlarge the dot.
    painter.drawEllipse(centre, 4, 4);
}

} // namespace zuvex
