#pragma once

// The colour a widget draws its text in, read from the pixels it paints.

#include <QColor>
#include <QImage>
#include <QWidget>

#include <cstdlib>

namespace zuvex::test {

//! The most opaque pixel the widget paints by itself (no children, no background) on nothing,
//! within `area` when given: a glyph's core, in the colour of the pen that drew it.
inline QColor inkOf(QWidget* widget, QRect area = {})
{
    QImage alone(widget->size(), QImage::Format_ARGB32_Premultiplied);
    alone.fill(Qt::transparent);
    widget->render(&alone, QPoint(), QRegion(), QWidget::RenderFlags());
    const QImage plain = alone.convertToFormat(QImage::Format_ARGB32);
    if (area.isNull())
        area = plain.rect();
    QRgb best = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qAlpha(plain.pixel(x, y)) > qAlpha(best))
                best = plain.pixel(x, y);
    return QColor::fromRgba(best);
}

//! Whether two colours are the same ink, rounding aside.
inline bool sameInk(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) <= 3 && std::abs(a.green() - b.green()) <= 3
        && std::abs(a.blue() - b.blue()) <= 3;
}

} // namespace zuvex::test
