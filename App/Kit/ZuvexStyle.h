#pragma once

#include <QProxyStyle>

class QPainterPath;

namespace zuvex {

//! The keyboard focus mark of every control: a dotted ring in the primary colour, never the
//! accent, so that it cannot be taken for an open tab's outline or a drop target's border.
void drawFocusRing(QPainter& painter, const QRectF& rect, double radius);
void drawFocusRing(QPainter& painter, const QPainterPath& shape);

//! Fusion with the few shapes of our own: the focus ring of drawFocusRing.
class ZuvexStyle final : public QProxyStyle
{
    Q_OBJECT

public:
    ZuvexStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    //! A tool button that pops its menu at once carries a symbol that says so; it draws no arrow.
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
};

} // namespace zuvex
