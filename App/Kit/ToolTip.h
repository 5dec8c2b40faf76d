#pragma once

#include <QString>

namespace zuvex {

//! A tooltip for text from outside (the console, a file): Qt reads a tooltip that looks like
//! markup as rich text, so it is escaped and shown as written, line breaks kept.
inline QString plainToolTip(const QString& text)
{
    return QStringLiteral("<p style='white-space:pre-wrap'>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

} // namespace zuvex
