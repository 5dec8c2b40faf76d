#pragma once

#include <QString>

namespace zuvex {

//! Rewrites bare web addresses into Markdown links, leaving the text between backticks alone.
QString autolinkOutsideCodeSpans(const QString& text);
//! Rewrites every bare http or https address as a Markdown link; trailing punctuation stays
//! behind the link, and an address right after '(', '[' or '<' is already a target.
QString autolinkBareURLs(QStringView text);
//! Whether the text holds an address or a Markdown link (table cells style only then).
bool containsLinkSyntax(QStringView text);

} // namespace zuvex
