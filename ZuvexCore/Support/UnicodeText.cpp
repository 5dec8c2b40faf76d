/*
 * Lower-cases, splits, closes and trims text by Unicode rules, using ICU for the case mapping and
 * Qt for the rest. The arguments are left unchanged; both trims share one loop and differ in the
 * test they pass it.
 */
#include "ZuvexCore/Support/UnicodeText.h"

#include <QTextBoundaryFinder>

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace zuvex::unicode {

namespace {

template<typename Blank>
QString trimmedBy(const QString& text, Blank blank)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && blank(text.at(begin)))
        ++begin;
    while (end > begin && blank(text.at(end - 1)))
        --end;
    // A text of blanks alone ends with begin equal to end and gives an empty string.
    return text.mid(begin, end - begin);
}

} // namespace

QString lowerCased(const QString& text)
{
    icu::UnicodeString u(reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()));
    u.toLower(icu::Locale::getRoot());
    // The length is ICU's, since the mapping can change it: U+0130 becomes two units, i and a
    // combining dot.
    return QString(reinterpret_cast<const QChar*>(u.getBuffer()), u.length());
}

QStringList characters(const QString& text)
{
    QStringList clusters;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (finder.toNextBoundary() != -1) {
        const qsizetype end = finder.position();
        // Skips an empty span, so no empty cluster is added.
        if (end > start)
            clusters.append(text.mid(start, end - start));
        start = end;
    }
    return clusters;
}

QString sentence(const QString& text)
{
    QString closed = text;
    while (!closed.isEmpty() && closed.back().isSpace())
        closed.chop(1);
    if (closed.isEmpty())
        return closed;
    const QChar last = closed.back();
    if (last != u'.' && last != u'!' && last != u'?' && last != u'…')
        closed += u'.';
    return closed;
}

QString trimAsciiSpacesAndTabs(const QString& text)
{
    return trimmedBy(text, [](QChar c) { return c == u' ' || c == u'\t'; });
}

QString trimUnicodeSpacesAndTabs(const QString& text)
{
    return trimmedBy(text, [](QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; });
}

} // namespace zuvex::unicode
