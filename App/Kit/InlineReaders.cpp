#include "App/Kit/InlineReaders.h"

#include <QScopeGuard>

#include <algorithm>
#include <array>
#include <vector>

namespace zuvex::inlinereaders {

namespace {

// How a delimiter run's neighbour counts for the flanking rules; doubt where md4c's Unicode
// tables might count a character otherwise than we would.
enum class Flank { space, punct, other, doubt };

bool isAsciiPunct(char16_t c)
{
    return (c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x60)
        || (c >= 0x7B && c <= 0x7E);
}

// Both ends of a line count as white space: md4c sees a line break or the no-break space we
// put there.
Flank flankAt(QStringView t, qsizetype i)
{
    if (i < 0 || i >= t.size())
        return Flank::space;
    const char16_t c = t[i].unicode();
    if (c == u' ' || c == u'\t' || c == u'\n')
        return Flank::space;
    if (c < 0x80)
        return c < 0x20 || c == 0x7F ? Flank::doubt : isAsciiPunct(c) ? Flank::punct : Flank::other;
    if (QChar::isSurrogate(c))
        return Flank::doubt;
    return QChar::isLetterOrNumber(c) ? Flank::other : Flank::doubt;
}

struct Mark
{
    enum class Kind { opener, closer, code };
    Kind kind = Kind::opener;
    //! What the mark takes out of the text: [begin, end); for code, [begin, contentBegin) and
    //! [contentEnd, end), the content between being code.
    qsizetype begin = 0;
    qsizetype end = 0;
    qsizetype contentBegin = 0;
    qsizetype contentEnd = 0;
    char16_t delimiter = 0;
};

// Links, autolinks, raw HTML, escapes, entities and line ends other than a line feed are
// left to md4c, and so is text that is not well-formed UTF-16.
bool isSimpleCharacter(QStringView t, qsizetype i)
{
    const char16_t c = t[i].unicode();
    switch (c) {
    case u'[': case u'<': case u'\\': case u'&':
        return false;
    case u'\t': case u'\n':
        return true;
    case u':':
        return !(i + 2 < t.size() && t[i + 1] == u'/' && t[i + 2] == u'/');
    default:
        if (c < 0x20)
            return false;
        if (QChar::isHighSurrogate(c))
            return i + 1 < t.size() && t[i + 1].isLowSurrogate();
        if (QChar::isLowSurrogate(c))
            return i > 0 && t[i - 1].isHighSurrogate();
        return true;
    }
}

constexpr qsizetype longestTicks = 32;

struct TickRun
{
    qsizetype begin;
    qsizetype length;
};

// Code spans as the CommonMark rules pair backtick strings; false for text that is not simple,
// a span over a line break (where md4c's own handling of the break takes over) or a very long
// string.
bool findCodeSpans(QStringView t, std::vector<TickRun>& ticks, std::vector<qsizetype>& next,
                   std::vector<Mark>& spans)
{
    const qsizetype n = t.size();
    for (qsizetype i = 0; i < n;) {
        const char16_t c = t[i].unicode();
        if (c != u'`') {
            if (!isSimpleCharacter(t, i))
                return false;
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < n && t[end] == u'`')
            ++end;
        if (end - i > longestTicks)
            return false;
        ticks.push_back({i, end - i});
        i = end;
    }
    if (ticks.empty())
        return true;
    // The next string of the same length after each one.
    next.resize(ticks.size());
    std::array<qsizetype, longestTicks + 1> last;
    last.fill(-1);
    for (qsizetype k = qsizetype(ticks.size()) - 1; k >= 0; --k) {
        next[k] = last[ticks[k].length];
        last[ticks[k].length] = k;
    }
    for (qsizetype k = 0; k < qsizetype(ticks.size());) {
        const qsizetype j = next[k];
        if (j < 0) {
            ++k;  // no closing string: the backticks are literal
            continue;
        }
        Mark span;
        span.kind = Mark::Kind::code;
        span.begin = ticks[k].begin;
        span.end = ticks[j].begin + ticks[j].length;
        span.contentBegin = ticks[k].begin + ticks[k].length;
        span.contentEnd = ticks[j].begin;
        const QStringView content = t.sliced(span.contentBegin, span.contentEnd - span.contentBegin);
        if (content.contains(u'\n'))
            return false;
        // One space comes off each end when both ends have one and not all is space.
        if (content.size() >= 2 && content.front() == u' ' && content.back() == u' '
            && std::any_of(content.begin(), content.end(), [](QChar c) { return c != u' '; })) {
            ++span.contentBegin;
            --span.contentEnd;
        }
        spans.push_back(span);
        k = j + 1;
    }
    return true;
}

enum class Role { literal, opener, closer, doubt };

// One run of '*', '_' or '~': whether it can open or close, by the flanking rules; a run that
// could do both (where pairing gets subtle) is doubt.
Role roleOf(QStringView t, qsizetype begin, qsizetype end)
{
    const char16_t c = t[begin].unicode();
    if (end - begin > 2)
        return Role::doubt;
    const Flank before = flankAt(t, begin - 1);
    const Flank after = flankAt(t, end);
    if (before == Flank::doubt || after == Flank::doubt)
        return Role::doubt;
    if (c == u'~') {
        // Strikethrough follows its own rules; only the plain cases are taken.
        if (before == Flank::space && after == Flank::other)
            return Role::opener;
        if (before == Flank::other && after == Flank::space)
            return Role::closer;
        return Role::doubt;
    }
    const bool left = after != Flank::space
        && (after != Flank::punct || before == Flank::space || before == Flank::punct);
    const bool right = before != Flank::space
        && (before != Flank::punct || after == Flank::space || after == Flank::punct);
    const bool opens = c == u'*' ? left : left && (!right || before == Flank::punct);
    const bool closes = c == u'*' ? right : right && (!left || after == Flank::punct);
    if (opens && closes)
        return Role::doubt;
    return opens ? Role::opener : closes ? Role::closer : Role::literal;
}

bool isDelimiter(QChar c) { return c == u'*' || c == u'_' || c == u'~'; }

// The delimiter runs between code spans, in order; false on doubt.
bool findDelimiters(QStringView t, qsizetype from, qsizetype to, std::vector<Mark>& marks)
{
    for (qsizetype i = from; i < to;) {
        if (!isDelimiter(t[i])) {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < to && t[end] == t[i])
            ++end;
        const Role role = roleOf(t, i, end);
        if (role == Role::doubt)
            return false;
        if (role != Role::literal) {
            Mark mark;
            mark.kind = role == Role::opener ? Mark::Kind::opener : Mark::Kind::closer;
            mark.begin = i;
            mark.end = end;
            mark.delimiter = t[i].unicode();
            marks.push_back(mark);
        }
        i = end;
    }
    return true;
}

class SimpleBuilder
{
public:
    SimpleBuilder(qsizetype size, qsizetype runs) : m_text(size, Qt::Uninitialized)
    {
        m_runs.reserve(runs);
    }

    void put(QStringView piece)
    {
        if (piece.isEmpty())
            return;
        std::copy(piece.begin(), piece.end(), m_text.data() + m_used);
        const qsizetype before = m_used;
        m_used += piece.size();
        if (!m_runs.isEmpty()) {
            StyledText::Run& last = m_runs.last();
            if (last.emphasis == style.emphasis && last.strong == style.strong
                && last.code == style.code && last.strikethrough == style.strikethrough) {
                last.length += piece.size();
                return;
            }
        }
        StyledText::Run run = style;
        run.start = before;
        run.length = piece.size();
        run.look = run.code ? StyledText::Look::code : StyledText::Look::plain;
        m_runs.append(run);
    }

    StyledText finish()
    {
        m_text.truncate(m_used);
        return StyledText{std::move(m_text), std::move(m_runs)};
    }

    StyledText::Run style;

private:
    QString m_text;
    qsizetype m_used = 0;
    QList<StyledText::Run> m_runs;
};

} // namespace

std::optional<StyledText> readSimple(const QString& text)
{
    // Scratch space kept between calls, as every list item and table cell comes here.
    thread_local std::vector<TickRun> ticks;
    thread_local std::vector<qsizetype> next;
    thread_local std::vector<Mark> spans;
    thread_local std::vector<Mark> marks;
    ticks.clear();
    spans.clear();
    marks.clear();
    const auto release = qScopeGuard([] {
        if (marks.capacity() > 4096 || ticks.capacity() > 4096) {
            ticks = {};
            next = {};
            spans = {};
            marks = {};
        }
    });
    if (!findCodeSpans(text, ticks, next, spans))
        return std::nullopt;
    qsizetype from = 0;
    for (const Mark& span : spans) {
        if (!findDelimiters(text, from, span.begin, marks))
            return std::nullopt;
        marks.push_back(span);
        from = span.end;
    }
    if (!findDelimiters(text, from, text.size(), marks))
        return std::nullopt;

    // Only openers and closers that alternate, each closer like its opener, pair up without
    // the finer rules of nesting.
    const Mark* open = nullptr;
    for (const Mark& mark : marks) {
        if (mark.kind == Mark::Kind::code)
            continue;
        if (mark.kind == Mark::Kind::opener) {
            if (open)
                return std::nullopt;
            open = &mark;
        } else {
            if (!open || open->delimiter != mark.delimiter
                || open->end - open->begin != mark.end - mark.begin)
                return std::nullopt;
            open = nullptr;
        }
    }
    if (open)
        return std::nullopt;
    if (marks.empty())
        return StyledText::plain(text);

    // Each mark starts at most one run, and so does the text after it.
    SimpleBuilder out(text.size(), qsizetype(marks.size()) + 1);
    qsizetype at = 0;
    for (const Mark& mark : marks) {
        out.put(QStringView(text).sliced(at, mark.begin - at));
        switch (mark.kind) {
        case Mark::Kind::code:
            out.style.code = true;
            out.put(QStringView(text).sliced(mark.contentBegin, mark.contentEnd - mark.contentBegin));
            out.style.code = false;
            break;
        case Mark::Kind::opener:
        case Mark::Kind::closer: {
            const bool on = mark.kind == Mark::Kind::opener;
            if (mark.delimiter == u'~')
                out.style.strikethrough = on;
            else if (mark.end - mark.begin == 2)
                out.style.strong = on;
            else
                out.style.emphasis = on;
            break;
        }
        }
        at = mark.end;
    }
    out.put(QStringView(text).sliced(at));
    return out.finish();
}

QList<qsizetype> pieceEnds(QStringView text)
{
    const qsizetype n = text.size();
    const auto isBreak = [](QChar c) { return c == u'\n' || c == u'\r'; };
    qsizetype lines = 1;
    qsizetype closers = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == u']')
            ++closers;
        else if (c == u'\n' || (c == u'\r' && (i + 1 >= n || text[i + 1] != u'\n')))
            ++lines;
    }
    if (lines * closers <= maxLineBrackets)
        return {n};

    QList<qsizetype> ends;
    qsizetype pieceLines = 0;
    qsizetype pieceClosers = 0;
    qsizetype lineStart = 0;
    qsizetype previousBreak = -1;
    while (true) {
        qsizetype lineEnd = lineStart;
        qsizetype lineClosers = 0;
        for (; lineEnd < n && !isBreak(text[lineEnd]); ++lineEnd)
            lineClosers += text[lineEnd] == u']';
        if (pieceLines > 0 && (pieceLines + 1) * (pieceClosers + lineClosers) > maxLineBrackets) {
            ends.append(previousBreak);
            pieceLines = 0;
            pieceClosers = 0;
        }
        ++pieceLines;
        pieceClosers += lineClosers;
        if (lineEnd >= n)
            break;
        previousBreak = lineEnd;
        const bool pair = text[lineEnd] == u'\r' && lineEnd + 1 < n && text[lineEnd + 1] == u'\n';
        lineStart = lineEnd + (pair ? 2 : 1);
    }
    ends.append(n);
    return ends;
}

} // namespace zuvex::inlinereaders
