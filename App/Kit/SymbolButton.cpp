/*
 * Draws a flat, fixed-size button from a single text glyph. The setters store the look and ask for
 * a repaint, the enter and leave handlers keep the hover flag, and paintEvent puts that state
 * together with the current theme tokens. The tokens are fetched at each paint, so a new accent or
 * appearance shows at the next repaint.
 */
#include "App/Kit/SymbolButton.h"

#include "App/Kit/Symbols.h"
#include "App/Kit/Theme.h"

#include <QPainter>
#include <QPainterPath>

namespace zuvex {

SymbolButton::SymbolButton(const QString& glyph, const QString& tip, int side, QWidget* parent)
    : QAbstractButton(parent)
    , m_glyph(glyph)
    , m_side(side)
{
    setTip(tip);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    // sizeHint reads m_side, so that member has to be set first; setSide repeats this call because
    // a fixed size does not follow the hint.
    setFixedSize(sizeHint());
}

void SymbolButton::setGlyph(const QString& glyph, double size, bool bold)
{
    m_glyph = glyph;
    m_size = size;
    m_bold = bold;
    update();
}

void SymbolButton::setTip(const QString& tip)
{
    setToolTip(tip);
    setAccessibleName(tip);
}

void SymbolButton::setInk(std::optional<QColor> ink)
{
    m_ink = std::move(ink);
    update();
}

void SymbolButton::setFill(std::optional<QColor> fill, double radius)
{
    m_fill = std::move(fill);
    m_radius = radius;
    update();
}

void SymbolButton::setOpacity(double opacity)
{
    if (qFuzzyCompare(opacity, m_opacity))
        return;
    m_opacity = opacity;
    update();
}

void SymbolButton::setSide(int side)
{
    m_side = side;
    setFixedSize(sizeHint());
    update();
}

void SymbolButton::enterEvent(QEnterEvent* event)
{
    m_hover = true;
    update();
    QAbstractButton::enterEvent(event);
}

void SymbolButton::leaveEvent(QEvent* event)
{
    m_hover = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void SymbolButton::paintEvent(QPaintEvent*)
{
    const Tokens t = Theme::tokens();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(m_opacity);
    // The half-pixel inset keeps the smoothed edge inside the widget: a side of 26 gives a box
    // from 0.5 to 25.5.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // A fill replaces the faint ground, so a filled button answers to being pressed, by darkening,
    // but not to hover or focus.
    if (m_fill) {
        QPainterPath path;
        path.addRoundedRect(box, m_radius, m_radius);
        p.fillPath(path, isDown() ? m_fill->darker(115) : *m_fill);
    } else if ((m_hover && isEnabled()) || isDown() || hasFocus()) {
        QPainterPath path;
        path.addRoundedRect(box, 6, 6);
        p.fillPath(path, t.faint);
    }
    // An ink that was set wins over the hover colour; a disabled button without a fill drops it
    // for the tertiary one.
    QColor ink = m_ink.value_or(m_hover && !m_fill ? t.primary : t.secondary);
    if (!isEnabled() && !m_fill)
        ink = t.tertiary;
    QFont font = symbolFont(m_size);
    font.setBold(m_bold);
    p.setFont(font);
    p.setPen(ink);
    p.drawText(rect(), Qt::AlignCenter, m_glyph);
}

} // namespace zuvex
