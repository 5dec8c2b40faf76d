#pragma once

#include "App/Kit/Theme.h"

#include <QColor>

class QPainter;
class QRectF;

namespace zuvex {

//! The card: a rounded surface with a one-point border marking selection or emphasis.
struct CardLook
{
    //! Selected wins over hovered.
    static QColor border(const Tokens& tokens, bool selected, bool hovered);
    //! Fills and strokes a card on `rect` (radius 12, border inside the edge).
    static void paint(QPainter& painter, const QRectF& rect, const Tokens& tokens, bool selected, bool hovered);
};

//! Filled with the raw stored accent in both appearances.
struct ZuvexPrimaryStyle
{
    struct Look
    {
        QColor fill;
        QColor text;
        //! Added to each colour component of the fill: +0.04 hovered, -0.06 pressed.
        double brightness = 0;
        double scale = 1;
    };
    static Look look(const Tokens& tokens, bool enabled, bool hovered, bool pressed);
};

//! Quiet and outlined.
struct ZuvexBorderedStyle
{
    struct Look
    {
        QColor fill;
        QColor border;
        QColor text;
        //! Of the whole control.
        double opacity = 1;
    };
    static Look look(const Tokens& tokens, bool enabled, bool hovered, bool pressed);
};

//! A colour with `amount` added to each of its components, clamped to 0...1.
QColor brightened(QColor color, double amount);

} // namespace zuvex
