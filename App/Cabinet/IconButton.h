#pragma once

#include "App/Kit/SymbolButton.h"

#include <functional>
#include <optional>

namespace zuvex {

//! The small borderless symbol button of list rows: a symbol at 13 points in a 26-point square, in the
//! secondary colour and in the primary one with a faint rounded highlight while the pointer is over it.
//! The whole square takes the click; `help` is its tooltip and its accessible name.
class IconButton final : public SymbolButton
{
    Q_OBJECT

public:
    //! What the button's action means to the platform; it changes nothing of the look.
    enum class Role { destructive, cancel };

    //! `symbol` is a symbol name of the kit's map ("trash", "arrow.down.circle").
    IconButton(QString symbol, QString help, std::optional<Role> role, std::function<void()> action,
               QWidget* parent = nullptr);

    const QString& symbol() const { return m_symbol; }
    const QString& help() const { return m_help; }
    std::optional<Role> role() const { return m_role; }

private:
    QString m_symbol;
    QString m_help;
    std::optional<Role> m_role;
};

} // namespace zuvex
