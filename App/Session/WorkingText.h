#pragma once

#include <QString>
#include <QStringList>

#include <chrono>

namespace zuvex {

//! What the working line says; no pixels.
namespace WorkingText {

//! The seven status words, each shown for four seconds in turn.
const QStringList& phrases();
//! Whole seconds since the start, counted toward zero; 0 for a start in the future.
qint64 seconds(std::chrono::milliseconds elapsed);
//! "Жду вашего ответа", "Жду разрешения" or the phrase of the moment.
QString status(bool waiting, bool question, qint64 seconds);
//! "42 с" or "3 мин 5 с".
QString elapsed(qint64 seconds);

} // namespace WorkingText

} // namespace zuvex
