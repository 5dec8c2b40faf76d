/*
 * Turns a symbol name into a 26-point button with an optional click action.
 */
#include "App/Cabinet/IconButton.h"

#include "App/Kit/Symbols.h"

namespace zuvex {

// The base is initialised before the members, so it reads symbol and help before they are moved
// away.
IconButton::IconButton(QString symbol, QString help, std::optional<Role> role, std::function<void()> action,
                       QWidget* parent)
    : SymbolButton(symbolGlyph(symbol), help, 26, parent)
    , m_symbol(std::move(symbol))
    , m_help(std::move(help))
    , m_role(role)
{
    // Calling an empty std::function throws, so without an action nothing is connected.
    if (action)
        connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
}

} // namespace zuvex
