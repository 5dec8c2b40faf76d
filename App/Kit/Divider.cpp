/*
 * Draws a one-point line centred in a widget whose thickness is fixed at construction, while its
 * length follows the layout.
 */
#include "App/Kit/Divider.h"

#include "App/Kit/Theme.h"

#include <QPainter>

namespace zuvex {

Divider::Divider(Qt::Orientation orientation, int room, QWidget* parent)
    : QWidget(parent), m_orientation(orientation), m_room(room)
{
    // With a room of 4 the widget is 9 points thick and the line sits at 4.
    if (orientation == Qt::Horizontal)
        setFixedHeight(1 + 2 * room);
    else
        setFixedWidth(1 + 2 * room);
}

void Divider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect line = m_orientation == Qt::Horizontal ? QRect(0, m_room, width(), 1) : QRect(m_room, 0, 1, height());
    painter.fillRect(line, Theme::tokens().line);
}

} // namespace zuvex
