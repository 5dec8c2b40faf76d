/*
 * Cuts unified-diff text into lines, classes a line by its opening characters and turns that class
 * into a theme colour. No state is kept between calls, so a caller can class a line once and ask
 * for its colour again when the theme changes.
 */
#include "App/Projects/DiffLines.h"

using namespace Qt::StringLiterals;

namespace zuvex {

DiffLineClass diffLineClass(QStringView line)
{
    if (line.startsWith(u"+++"))
        return DiffLineClass::newFileHeader;
    if (line.startsWith(u"---"))
        return DiffLineClass::oldFileHeader;
    if (line.startsWith(u"diff "))
        return DiffLineClass::fileHeader;
    if (line.startsWith(u'+'))
        return DiffLineClass::added;
    if (line.startsWith(u'-'))
        return DiffLineClass::removed;
    if (line.startsWith(u"@@"))
        return DiffLineClass::hunk;
    return DiffLineClass::context;
}

QColor diffClassColor(DiffLineClass kind, const Tokens& tokens)
{
    switch (kind) {
    case DiffLineClass::newFileHeader:
    case DiffLineClass::oldFileHeader:
    case DiffLineClass::fileHeader:
        return tokens.secondary;
    case DiffLineClass::added:
        return tokens.ok;
    case DiffLineClass::removed:
        return tokens.danger;
    case DiffLineClass::hunk:
        return tokens.link;
    case DiffLineClass::context:
        break;
    }
    return withOpacity(tokens.primary, 0.75);
}

QStringList diffLines(const QString& diff, qsizetype limit)
{
    QStringList lines;
    qsizetype from = 0;
    while (lines.size() < limit) {
        const qsizetype end = diff.indexOf(u'\n', from);
        // A length of -1 takes the rest of the text, which covers a last line with no line feed
        // after it.
        QStringView line = QStringView(diff).mid(from, end < 0 ? -1 : end - from);
        if (line.endsWith(u'\r'))
            line.chop(1);
        lines.append(line.toString());
        if (end < 0)
            break;
        // For "a\n" this moves `from` to 2, the end of the text, so the next pass appends an empty
        // line and stops: two lines.
        from = end + 1;
    }
    return lines;
}

} // namespace zuvex
