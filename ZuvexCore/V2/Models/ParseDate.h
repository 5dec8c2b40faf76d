#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace zuvex::V2 {

//! Reads a V2 date text as a point in time: a full ISO 8601 date-time with whole seconds and a
//! `Z` or `±hh:mm` zone, or a bare `yyyy-MM-dd` day, read as noon at UTC+3. Absent when the text
//! is neither.
std::optional<QDateTime> parseDate(const QString& text);

} // namespace zuvex::V2
