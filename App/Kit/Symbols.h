#pragma once

#include <QFont>
#include <QHash>
#include <QString>
#include <QStringView>

namespace zuvex {

//! The one map from the Parts' symbol names to glyphs of the Material Icons font.
const QHash<QString, char32_t>& symbolTable();
//! The glyph of a symbol name, as text to draw in `symbolFont`; empty for an unknown name.
//! Call it with the name as a literal, so that the symbol test can find every name in use.
QString symbolGlyph(QStringView name);
//! The Material Icons font at a size in device-independent pixels.
QFont symbolFont(double size);

} // namespace zuvex
