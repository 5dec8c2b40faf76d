#pragma once

#include "App/Kit/Theme.h"

#include <QColor>
#include <QStringList>
#include <QStringView>

namespace zuvex {

//! The kind of one line of unified-diff text, by its first characters.
enum class DiffLineClass { newFileHeader, oldFileHeader, fileHeader, added, removed, hunk, context };

//! The first match wins, so "+++" and "---" are headers before "+" and "-" are changes.
DiffLineClass diffLineClass(QStringView line);
//! The colour a line of the class is drawn in.
QColor diffClassColor(DiffLineClass kind, const Tokens& tokens);
inline QColor diffLineColor(QStringView line, const Tokens& tokens)
{
    return diffClassColor(diffLineClass(line), tokens);
}

//! The lines of a diff cut at every line feed, each without a carriage return at its end, at
//! most `limit` of them; empty pieces are kept (the empty text is one empty line).
QStringList diffLines(const QString& diff, qsizetype limit = 4000);

} // namespace zuvex
