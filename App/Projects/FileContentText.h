#pragma once

#include "ZuvexCore/Cabinet/FileView.h"

#include <QString>

namespace zuvex {

//! What the file view says and which body it shows; no pixels.
namespace FileContentText {

//! By the name's ending only, case ignored: ".md", ".markdown", ".mdx".
bool isMarkdown(const QString& name);

//! The path, the size and "показано начало" for a cut text, those present joined with " · ".
QString headerLine(const FileView& view);

enum class Body {
    notText, //!< "Это не текст — показывать нечего."
    page,    //!< the rendered Markdown page
    source   //!< the text as it is
};
//! Whether a file is text is the console's `binary` flag alone.
Body body(const FileView& view, bool markdown, bool showSource);

//! Longer lines are shown broken into pieces of this length: laying out one line of megabytes
//! would stop the window for seconds.
inline constexpr qsizetype maxShownLine = 10000;

//! The text as shown: line ends as line feeds (CRLF and a lone CR each end one line), lines
//! longer than `maxShownLine` broken into pieces of that length.
QString shownText(const std::optional<QString>& text);

} // namespace FileContentText

} // namespace zuvex
