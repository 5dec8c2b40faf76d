#pragma once

// Unicode text rules beyond Qt's own, shared by every part of the core that needs them.

#include <QString>
#include <QStringList>

namespace zuvex::unicode {

//! The full default lower-case mapping, without a locale's rules (Qt's toLower knows no final sigma).
QString lowerCased(const QString& text);
//! The user-perceived characters (extended grapheme clusters) of a text, in order.
QStringList characters(const QString& text);
//! The text closed as a sentence, for gluing another after it: trailing white space gone and a
//! full stop added unless it already ends in one (or in "!", "?", "…"); an empty text stays empty.
QString sentence(const QString& text);
//! Plain spaces (U+0020) and tabs off both ends; every other kind of space and line breaks stay.
QString trimAsciiSpacesAndTabs(const QString& text);
//! Spaces of every kind (the Unicode space separators: the no-break space, the em space, …) and
//! tabs off both ends; line breaks stay.
QString trimUnicodeSpacesAndTabs(const QString& text);

} // namespace zuvex::unicode
