#include "App/Kit/Autolink.h"

namespace zuvex {

namespace {

bool endsAddress(QChar c)
{
    switch (c.unicode()) {
    case u'<': case u'>': case u'(': case u')': case u'[': case u']': case u'*':
        return true;
    default:
        return c.isSpace();
    }
}

bool isTrailingPunctuation(QChar c)
{
    switch (c.unicode()) {
    case u'.': case u',': case u';': case u':': case u'!': case u'?': case u'\u00BB': case u'"':
    case u'\'':
        return true;
    default:
        return false;
    }
}

// The first match of https?://[^\s<>()\[\]*]+ at or after from, as [begin, end).
// Looks for the colon first: it is rarer in prose than the letters of the scheme.
bool findAddress(QStringView text, qsizetype from, qsizetype& begin, qsizetype& end)
{
    qsizetype colon = from + 3;
    while ((colon = text.indexOf(u':', colon + 1)) >= 0) {
        if (!text.sliced(colon).startsWith(u"://"))
            continue;
        qsizetype at = -1;
        if (colon - 5 >= from && text.sliced(colon - 5, 5) == u"https")
            at = colon - 5;
        else if (colon - 4 >= from && text.sliced(colon - 4, 4) == u"http")
            at = colon - 4;
        if (at < 0)
            continue;
        qsizetype stop = colon + 3;
        while (stop < text.size() && !endsAddress(text[stop]))
            ++stop;
        if (stop > colon + 3) {
            begin = at;
            end = stop;
            return true;
        }
    }
    return false;
}

// Appends the linked form of one piece; what came before the piece in out does not count.
void appendLinked(QString& out, QStringView text)
{
    const qsizetype pieceStart = out.size();
    qsizetype rest = 0;
    qsizetype begin = 0;
    qsizetype end = 0;
    while (findAddress(text, rest, begin, end)) {
        out.append(text.sliced(rest, begin - rest));
        const QStringView match = text.sliced(begin, end - begin);
        const QChar before = out.size() > pieceStart ? out.back() : QChar();
        if (before == u'(' || before == u'[' || before == u'<') {
            out.append(match);
        } else {
            qsizetype kept = match.size();
            while (kept > 0 && isTrailingPunctuation(match[kept - 1]))
                --kept;
            const QStringView address = match.first(kept);
            out.append(u'[');
            out.append(address);
            out.append(u"](");
            out.append(address);
            out.append(u')');
            out.append(match.sliced(kept));
        }
        rest = end;
    }
    out.append(text.sliced(rest));
}

} // namespace

QString autolinkBareURLs(QStringView text)
{
    QString result;
    appendLinked(result, text);
    return result;
}

QString autolinkOutsideCodeSpans(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = 0;
    if (!findAddress(text, 0, begin, end))
        return text;
    QString result;
    result.reserve(text.size() + 64);
    const QStringView all(text);
    begin = 0;
    bool outside = true;
    while (true) {
        const qsizetype tick = all.indexOf(u'`', begin);
        const QStringView piece = all.sliced(begin, (tick < 0 ? all.size() : tick) - begin);
        if (outside)
            appendLinked(result, piece);
        else
            result.append(piece);
        if (tick < 0)
            break;
        result.append(u'`');
        outside = !outside;
        begin = tick + 1;
    }
    return result;
}

bool containsLinkSyntax(QStringView text)
{
    return text.contains(u"http://") || text.contains(u"https://") || text.contains(u"](");
}

} // namespace zuvex
