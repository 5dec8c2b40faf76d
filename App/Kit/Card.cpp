/*
 * A frame that keeps two flags and leaves its whole look to CardLook::paint(), reading the theme
 * tokens afresh on each paint.
 */
#include "App/Kit/Card.h"

#include "App/Kit/ButtonStyles.h"

#include <QPainter>

namespace zuvex {

Card::Card(QWidget* parent) : QFrame(parent)
{
    setFrameShape(QFrame::NoFrame);
}

void Card::setSelected(bool selected)
{
    // Repaints only on a real change, so callers may set the same value repeatedly at no cost.
    if (m_selected != selected) {
        m_selected = selected;
        update();
    }
}

void Card::setHovered(bool hovered)
{
    if (m_hovered != hovered) {
        m_hovered = hovered;
        update();
    }
}

void Card::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    CardLook::paint(painter, QRectF(rect()), Theme::tokens(), m_selected, m_hovered);
}

} // namespace zuvex
