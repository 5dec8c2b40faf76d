#pragma once

#include "ZuvexCore/Support/Json.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>

namespace zuvex {

//! How much of the model's context a chat uses, in tokens. Stored as given: nothing is checked.
struct ContextFill
{
    qint64 used = 0;
    qint64 window = 0;

    //! The share of the window in use, at most 1; 0 for a window below one token.
    double fraction() const { return window < 1 ? 0.0 : std::min(1.0, double(used) / double(window)); }
    //! The share in whole percent, halves rounded away from zero.
    int percent() const { return int(std::lround(fraction() * 100.0)); }

    bool operator==(const ContextFill&) const = default;
};
BOOST_DESCRIBE_STRUCT(ContextFill, (), (used, window))

} // namespace zuvex
