#pragma once

// Unicode text rules beyond Qt's own, shared by every part of the core that needs them.

#include <QString>
#include <QStringList>

namespace zuvex::unicode {

//! The full default lower-case mapping, without a locale's rules (Qt's toLower knows no final sigma).
QString lowerCased(const QString& text);
//! The user-perceived characters (extended grapheme clusters) of a text, in order.
QStringList characters(const QString& text);

} // namespace zuvex::unicode
