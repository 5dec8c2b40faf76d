/*
 * Gives cards and rows a shared background, focus ring and input handling. Mouse and keyboard
 * input both end in clicked(), and a context menu request in menuRequested(); what these do is
 * left to whoever connects to them.
 */
#include "App/Projects/NavCard.h"

#include "App/Kit/ButtonStyles.h"
#include "App/Kit/Theme.h"
#include "App/Kit/ZuvexStyle.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace zuvex {

NavCard::NavCard(QWidget* parent) : QWidget(parent)
{
    // A click opens the card; only the keyboard leaves its focus mark on it.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
}

void NavCard::setSelected(bool selected)
{
    if (m_selected != selected) {
        m_selected = selected;
        update();
    }
}

void NavCard::setHovered(bool hovered)
{
    if (m_hovered != hovered) {
        m_hovered = hovered;
        update();
    }
}

void NavCard::setLook(Look look)
{
    m_look = look;
    update();
}

void NavCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Tokens tokens = Theme::tokens();
    if (m_look == Look::dashed) {
        QPen pen(withOpacity(tokens.primary, 0.24), 1);
        pen.setDashPattern({4, 3});
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // The half-unit inset keeps the one-unit pen inside the widget, and the radius shrinks
        // with it from 12 to 11.5.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 11.5, 11.5);
    } else if (m_look == Look::card) {
        CardLook::paint(painter, QRectF(rect()), tokens, m_selected, m_hovered);
    }
    if (hasFocus())
        drawFocusRing(painter, QRectF(rect()), 12);
}

void NavCard::mousePressEvent(QMouseEvent* event)
{
    // Any other button pressed during a left press clears the flag, which cancels the click.
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void NavCard::mouseReleaseEvent(QMouseEvent* event)
{
    // Releasing outside the card cancels the click.
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    event->accept();
    // Emitted last, with the press already cleared, so no member is touched after the handlers
    // run.
    if (click)
        Q_EMIT clicked();
}

void NavCard::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        Q_EMIT clicked();
        return;
    default:
        // Passed to the base class so that unhandled keys can reach the parent.
        QWidget::keyPressEvent(event);
    }
}

void NavCard::contextMenuEvent(QContextMenuEvent* event)
{
    // The position is in the card's own coordinates; receivers map it to the screen.
    Q_EMIT menuRequested(event->pos());
    event->accept();
}

} // namespace zuvex
