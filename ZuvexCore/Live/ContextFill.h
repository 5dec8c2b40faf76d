#pragma once

#include <QtGlobal>

namespace zuvex {

//! How much of the model's context a chat uses, in tokens. Stored as given: nothing is checked.
struct ContextFill
{
    qint64 used = 0;
    qint64 window = 0;

    bool operator==(const ContextFill&) const = default;
};

} // namespace zuvex
