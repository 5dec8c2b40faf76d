#pragma once

// The text rules of the demo data source, where the console's own rules differ from Qt's.

#include <QString>
#include <QStringList>

#include <optional>

namespace zuvex::demo {

//! Throws the console's error body with its code and Russian text.
[[noreturn]] void fail(const QString& code, const QString& message);

//! White space and line breaks removed at both ends.
QString trimmed(const QString& text);
//! Space separators and tabs removed at both ends; line breaks stay.
QString spaceTrimmed(const QString& text);
//! The Unicode default lower-case mapping, whatever the locale.
QString lowerCased(const QString& text);
//! Equal by canonical equivalence, letter case counting.
bool equalText(const QString& a, const QString& b);
//! The user-perceived characters (extended grapheme clusters) of a text.
QStringList characters(const QString& text);
qsizetype characterCount(const QString& text);
//! At most the first `count` user-perceived characters.
QString characterPrefix(const QString& text, qsizetype count);
//! Times ten, rounded with halves away from zero, divided by ten.
double roundedToTenths(double value);
//! A whole decimal number with an optional leading sign, nothing else; absent otherwise.
std::optional<qint64> parseDecimal(const QString& text);
//! Latin script, marks removed, lower-cased, runs of anything but a-z and 0-9 as one "-".
QString latinSlug(const QString& name);

} // namespace zuvex::demo
