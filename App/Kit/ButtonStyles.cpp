/*
 * Turns theme tokens and a control's state into colours and factors for cards and two button
 * styles. The look() functions are pure: they paint nothing and keep no state, so the caller
 * applies the fill, scale, brightness and opacity they return. Only CardLook::paint() draws,
 * taking its stroke colour from border().
 */
#include "App/Kit/ButtonStyles.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace zuvex {

QColor CardLook::border(const Tokens& tokens, bool selected, bool hovered)
{
    if (selected)
        return tokens.accent;
    if (hovered)
        return withOpacity(tokens.accent, 0.55);
    return tokens.line;
}

void CardLook::paint(QPainter& painter, const QRectF& rect, const Tokens& tokens, bool selected, bool hovered)
{
    // Saved and restored so that the caller's pen, brush and hints survive the call.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tokens.surface);
    painter.drawRoundedRect(rect, 12, 12);
    QPen pen(border(tokens, selected, hovered), 1);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // A one-point pen straddles its path, so the path moves in by half a point to keep the stroke
    // inside the rectangle; the radius shrinks alike, 12 - 0.5 = 11.5, to stay concentric with the
    // fill.
    painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), 11.5, 11.5);
    painter.restore();
}

QColor brightened(QColor color, double amount)
{
    // Clamped because fromRgbF() expects 0 to 1: 0.98 + 0.04 becomes 1, and 0.03 - 0.06 becomes 0.
    // Alpha is passed through unchanged.
    const auto add = [amount](float c) { return float(std::clamp(double(c) + amount, 0.0, 1.0)); };
    return QColor::fromRgbF(add(color.redF()), add(color.greenF()), add(color.blueF()), color.alphaF());
}

ZuvexPrimaryStyle::Look ZuvexPrimaryStyle::look(const Tokens& tokens, bool enabled, bool hovered, bool pressed)
{
    Look look;
    look.fill = withOpacity(Color::fromHex(tokens.storedAccent), enabled ? 1.0 : 0.35);
    if (!enabled)
        look.text = tokens.secondary;
    else
        look.text = Color::isLight(tokens.storedAccent) ? tokens.darkInk : QColor(Qt::white);
    // Hover is left out while pressed, so the two shifts never add up: a hovered and pressed
    // button gets -0.06, not -0.02.
    if (hovered && enabled && !pressed)
        look.brightness += 0.04;
    if (pressed)
        look.brightness += -0.06;
    look.scale = pressed ? 0.98 : 1.0;
    return look;
}

ZuvexBorderedStyle::Look ZuvexBorderedStyle::look(const Tokens& tokens, bool enabled, bool hovered, bool pressed)
{
    Look look;
    look.text = hovered && enabled ? tokens.primary : withOpacity(tokens.primary, 0.78);
    look.fill = withOpacity(tokens.primary, hovered || pressed ? 0.09 : 0.045);
    look.border = tokens.line;
    look.opacity = enabled ? 1.0 : 0.4;
    return look;
}

} // namespace zuvex
