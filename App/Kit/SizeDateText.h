#pragma once

#include <QDateTime>
#include <QString>

namespace zuvex {

//! A file's size: "512 Б", "3 КБ", "1.5 МБ".
QString byteSizeText(qint64 bytes);
//! A change's date: the time when it is today, else day and short month; empty when not above 0.
QString shortDateText(double millis, const QDateTime& now = QDateTime::currentDateTime());

} // namespace zuvex
