/*
 * Gives a spin button its arrow glyph, sizes, object name, tooltip and accessible name once, in
 * the constructor; the turning itself is the base class's.
 */
#include "App/Shell/RefreshButton.h"

#include "App/Kit/Symbols.h"

using namespace Qt::StringLiterals;

namespace zuvex {

RefreshButton::RefreshButton(QWidget* parent)
    : SpinButton(Look{symbolGlyph(u"arrow.clockwise"), 16, 900, {28, 28}, true}, parent)
{
    setObjectName(u"refreshButton"_s);
    setToolTip(u"Перечитать проекты, разговоры и лимиты  Ctrl+R"_s);
    setAccessibleName(u"Обновить"_s);
}

} // namespace zuvex
