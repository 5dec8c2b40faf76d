#pragma once

#include <QString>

namespace zuvex {

//! A chat's Markdown preview as one line of plain text for its card.
QString chatPreviewText(const QString& preview);

} // namespace zuvex
