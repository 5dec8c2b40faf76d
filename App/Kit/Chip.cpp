/*
 * Draws a short text in a capsule whose colours come from its tone. The size hint and the painting
 * use the same font and side margins, so the text fits whole at the hinted size and is elided when
 * the widget gets less.
 */
#include "App/Kit/Chip.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace zuvex {

Chip::Colors Chip::colors(Tone tone, const Tokens& tokens)
{
    switch (tone) {
    case Tone::plain:
        return {tokens.secondary, withOpacity(tokens.primary, 0.07)};
    case Tone::ok:
        return {tokens.ok, withOpacity(tokens.ok, 0.16)};
    case Tone::accent:
        // The fill is a tint of the stored accent, while the text takes the separate accentInk
        // token.
        return {tokens.accentInk, withOpacity(Color::fromHex(tokens.storedAccent), 0.2)};
    }
    // Reached only by a value outside the enum; leaving default out of the switch lets the
    // compiler warn about a tone that is not handled.
    return {tokens.secondary, withOpacity(tokens.primary, 0.07)};
}

QFont Chip::textFont()
{
    return Theme::font(Theme::captionSize);
}

Chip::Chip(QString text, Tone tone, QWidget* parent) : QWidget(parent), m_text(std::move(text)), m_tone(tone)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Assistive tools get the full text even when the painted one is elided.
    setAccessibleName(m_text);
}

QSize Chip::sizeHint() const
{
    const qreal advance = QFontMetricsF(textFont()).horizontalAdvance(m_text);
    // Rounded up so a fractional advance is not elided: 40.3 becomes 41, plus 8 at each side makes
    // 57.
    return {int(std::ceil(advance)) + 16, 22};
}

void Chip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Colors c = colors(m_tone, Theme::tokens());
    const QRectF r = QRectF(rect());
    QPainterPath capsule;
    // A radius of half the height makes the ends semicircles, 11 at the hinted height of 22.
    capsule.addRoundedRect(r, r.height() / 2, r.height() / 2);
    painter.fillPath(capsule, c.fill);
    painter.setPen(c.text);
    painter.setFont(textFont());
    const QRectF textRect = r.adjusted(8, 0, -8, 0);
    const QString shown = QFontMetricsF(textFont()).elidedText(m_text, Qt::ElideRight, textRect.width());
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

} // namespace zuvex
