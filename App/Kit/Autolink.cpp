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

// Whether some address outside code spans is bare, not already a target: only then does the
// text change. The character before an address is the text's own, as the one before it stops
// the previous address.
bool hasBareAddress(QStringView all)
{
    qsizetype begin = 0;
    bool outside = true;
    while (true) {
        const qsizetype tick = all.indexOf(u'`', begin);
        if (outside) {
            const QStringView piece = all.sliced(begin, (tick < 0 ? all.size() : tick) - begin);
            qsizetype rest = 0;
            qsizetype match = 0;
            qsizetype end = 0;
            while (findAddress(piece, rest, match, end)) {
                const QChar before = match > 0 ? piece[match - 1] : QChar();
                if (before != u'(' && before != u'[' && before != u'<')
                    return true;
                rest = end;
            }
        }
        if (tick < 0)
            return false;
        outside = !outside;
        begin = tick + 1;
    }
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
    if (!hasBareAddress(text))
        return text;
    QString result;
    result.reserve(text.size() + 64);
    const QStringView all(text);
    qsizetype begin = 0;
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
