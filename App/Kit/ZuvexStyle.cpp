/*
 * Draws the focus ring and changes a few details of the Fusion style. Both forms of
 * drawFocusRing() end in the one taking a path, and the style sends Qt's own focus rectangle there
 * too, so standard widgets and hand-painted ones get the same mark. Everything else is passed on
 * to the base style.
 */
#include "App/Kit/ZuvexStyle.h"

#include "App/Kit/Theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleFactory>
#include <QStyleOption>

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

QPen focusPen()
{
    QPen pen(withOpacity(Theme::tokens().primary, 0.75), 1.5);
    // Dash lengths count in pen widths: 1.5 times a pen of 1.5 gives dashes and gaps of 2.25 each.
    pen.setDashPattern({1.5, 1.5});
    return pen;
}

} // namespace

void drawFocusRing(QPainter& painter, const QRectF& rect, double radius)
{
    QPainterPath shape;
    // The inset is half the pen's width, so the stroke stays within the rectangle. The radius
    // loses the same amount, 8 becoming 7.25, and is held at 0 for square corners.
    const QRectF ring = rect.adjusted(0.75, 0.75, -0.75, -0.75);
    shape.addRoundedRect(ring, std::max(0.0, radius - 0.75), std::max(0.0, radius - 0.75));
    drawFocusRing(painter, shape);
}

void drawFocusRing(QPainter& painter, const QPainterPath& shape)
{
    // Callers go on painting with their own pen, brush and hints, so these are restored
    // afterwards.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(focusPen());
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
    painter.restore();
}

ZuvexStyle::ZuvexStyle() : QProxyStyle(QStyleFactory::create(u"Fusion"_s)) {}

void ZuvexStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                               const QWidget* widget) const
{
    if (element == PE_FrameFocusRect) {
        drawFocusRing(*painter, QRectF(option->rect), 6);
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void ZuvexStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                    const QWidget* widget) const
{
    if (control == CC_ToolButton) {
        if (const auto* button = qstyleoption_cast<const QStyleOptionToolButton*>(option);
            button && (button->features & QStyleOptionToolButton::HasMenu)
            && !(button->features & QStyleOptionToolButton::MenuButtonPopup)) {
            // The option belongs to the caller and is const, so the menu flag is cleared on a
            // copy. Buttons with a separate menu part (MenuButtonPopup) do not come here and keep
            // their arrow.
            QStyleOptionToolButton plain(*button);
            plain.features &= ~QStyleOptionToolButton::HasMenu;
            QProxyStyle::drawComplexControl(control, &plain, painter, widget);
            return;
        }
    }
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}

int ZuvexStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                          QStyleHintReturn* returnData) const
{
    if (hint == SH_DialogButtonBox_ButtonsHaveIcons)
        return 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

} // namespace zuvex
