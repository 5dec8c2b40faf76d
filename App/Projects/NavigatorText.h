#pragma once

#include <QString>

namespace zuvex {

//! Spaces (the Unicode space separators) and tabs off both ends; line breaks stay.
QString trimSpacesAndTabs(const QString& text);
//! A chat's Markdown preview as one line of plain text for its card.
QString chatPreviewText(const QString& preview);

} // namespace zuvex
