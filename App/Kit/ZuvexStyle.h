#pragma once

#include <QProxyStyle>

namespace zuvex {

//! Fusion with the few shapes of our own: rounded focus marks in the accent ink.
class ZuvexStyle final : public QProxyStyle
{
    Q_OBJECT

public:
    ZuvexStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
};

} // namespace zuvex
