#pragma once

#include <QDateTime>

namespace zuvex {

//! The moment a wire time names: milliseconds since 1970-01-01 00:00 UTC, kept as a double.
//! Values beyond what QDateTime holds are clamped rather than overflowing.
QDateTime dateFromWireMillis(double millis);

} // namespace zuvex
