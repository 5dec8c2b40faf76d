#pragma once

#include <QDateTime>

#include <cmath>

namespace zuvex {

//! The moment of a wire time in milliseconds since 1970 (UTC); invalid when it has none.
inline QDateTime wireDate(double milliseconds)
{
    // QDateTime holds whole milliseconds within about ±292 million years.
    if (!std::isfinite(milliseconds) || std::fabs(milliseconds) >= 8.64e18)
        return {};
    // Qt::UTC keeps the moment inline; a QTimeZone date costs a private and a zone on the heap.
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(milliseconds)), Qt::UTC);
}

} // namespace zuvex
