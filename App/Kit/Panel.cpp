/*
 * Paints a rounded ground from a Shape; the static paint() lets other widgets draw the same ground
 * with their own painter.
 */
#include "App/Kit/Panel.h"

#include "App/Kit/Theme.h"

#include <QPainter>

namespace zuvex {

Panel::Panel(Shape shape, QWidget* parent) : QWidget(parent), m_shape(shape) {}

void Panel::paint(QPainter& painter, const QRectF& rect, const Shape& shape)
{
    const Tokens t = Theme::tokens();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(shape.border ? QPen(t.line, 1) : QPen(Qt::NoPen));
    painter.setBrush(withOpacity(t.faint, shape.fill));
    // A one-point line reaches half a point to each side of its path, so the inset keeps it within
    // the rectangle.
    const QRectF box = shape.inset ? rect.adjusted(0.5, 0.5, -0.5, -0.5) : rect;
    painter.drawRoundedRect(box, shape.radius, shape.radius);
    painter.restore();
}

void Panel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()), m_shape);
}

} // namespace zuvex
