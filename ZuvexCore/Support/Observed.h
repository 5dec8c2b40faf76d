#pragma once

#include <utility>

namespace zuvex {

//! Stores `value` always; true when it differs from what was held, so that an observed
//! property signals only on a real change: `if (replaceValue(m_x, std::move(x))) Q_EMIT xChanged();`
template<class T>
bool replaceValue(T& member, T value)
{
    const bool changed = !(member == value);
    member = std::move(value);
    return changed;
}

} // namespace zuvex
