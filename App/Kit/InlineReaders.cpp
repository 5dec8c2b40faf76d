#include "App/Kit/InlineReaders.h"

#include "App/Kit/Autolink.h"

#include <QScopeGuard>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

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
    enum class Kind { opener, closer, code, linkOpen, linkClose, autolink };
    Kind kind = Kind::opener;
    //! What the mark takes out of the text: [begin, end); for code and autolinks,
    //! [begin, contentBegin) and [contentEnd, end), the content between being code or the
    //! address. For an opening bracket the content is the link's target.
    qsizetype begin = 0;
    qsizetype end = 0;
    qsizetype contentBegin = 0;
    qsizetype contentEnd = 0;
    char16_t delimiter = 0;
};

// Escapes, entities and line ends other than a line feed are left to md4c, and so is text
// that is not well-formed UTF-16.
bool isSimpleCharacter(QStringView t, qsizetype i)
{
    const char16_t c = t[i].unicode();
    switch (c) {
    case u'\\': case u'&':
        return false;
    case u'\t': case u'\n':
        return true;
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

// For the quick skip in the search for backticks: ASCII that is simple, no backtick and no
// colon (of an address).
constexpr std::array<bool, 128> quietAscii = [] {
    std::array<bool, 128> quiet{};
    for (char16_t c = 0x20; c < 0x80; ++c)
        quiet[c] = true;
    quiet[u'\t'] = quiet[u'\n'] = true;
    quiet[u'`'] = quiet[u'\\'] = quiet[u'&'] = quiet[u':'] = false;
    return quiet;
}();

bool isMarkCharacter(char16_t u)
{
    return u == u'[' || u == u'<' || u == u'*' || u == u'_' || u == u'~';
}

// Ordinary text is skipped eight units at a time where the processor allows: these give the
// first unit in [from, to) that may need a look, or to.

// A unit that is not quiet, or a tab or line feed.
qsizetype nextLoud(const char16_t* t, qsizetype from, qsizetype to)
{
#ifdef __SSE2__
    const __m128i ticks = _mm_set1_epi16(short(u'`'));
    const __m128i escapes = _mm_set1_epi16(short(u'\\'));
    const __m128i entities = _mm_set1_epi16(short(u'&'));
    const __m128i colons = _mm_set1_epi16(short(u':'));
    const __m128i lastControl = _mm_set1_epi16(0x1F);
    const __m128i surrogateBits = _mm_set1_epi16(short(0xF800));
    const __m128i surrogates = _mm_set1_epi16(short(0xD800));
    for (; from + 8 <= to; from += 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + from));
        const __m128i marks = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi16(units, ticks), _mm_cmpeq_epi16(units, escapes)),
            _mm_or_si128(_mm_cmpeq_epi16(units, entities), _mm_cmpeq_epi16(units, colons)));
        const __m128i controls =
            _mm_cmpeq_epi16(_mm_subs_epu16(units, lastControl), _mm_setzero_si128());
        const __m128i halves = _mm_cmpeq_epi16(_mm_and_si128(units, surrogateBits), surrogates);
        if (const int found =
                _mm_movemask_epi8(_mm_or_si128(marks, _mm_or_si128(controls, halves))))
            return from + __builtin_ctz(unsigned(found)) / 2;
    }
#endif
    for (; from < to; ++from) {
        const char16_t c = t[from];
        if (c < 0x80 ? !quietAscii[c] : QChar::isSurrogate(c))
            return from;
    }
    return to;
}

qsizetype nextMarkCharacter(const char16_t* t, qsizetype from, qsizetype to)
{
#ifdef __SSE2__
    const __m128i brackets = _mm_set1_epi16(short(u'['));
    const __m128i angles = _mm_set1_epi16(short(u'<'));
    const __m128i stars = _mm_set1_epi16(short(u'*'));
    const __m128i lines = _mm_set1_epi16(short(u'_'));
    const __m128i tildes = _mm_set1_epi16(short(u'~'));
    for (; from + 8 <= to; from += 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + from));
        const __m128i found = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi16(units, brackets), _mm_cmpeq_epi16(units, angles)),
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(units, stars), _mm_cmpeq_epi16(units, lines)),
                         _mm_cmpeq_epi16(units, tildes)));
        if (const int mask = _mm_movemask_epi8(found))
            return from + __builtin_ctz(unsigned(mask)) / 2;
    }
#endif
    while (from < to && !isMarkCharacter(t[from]))
        ++from;
    return from;
}

constexpr qsizetype longestTicks = 32;

struct TickRun
{
    qsizetype begin;
    qsizetype length;
};

enum class Found { spans, notSimple, addresses };

// Code spans as the CommonMark rules pair backtick strings; notSimple for text that is not
// simple, a span over a line break (where md4c's own handling of the break takes over) or a
// very long string; addresses where an unlinked text has "://", which linking may change.
Found findCodeSpans(QStringView t, bool linked, std::vector<TickRun>& ticks,
                    std::vector<qsizetype>& next, std::vector<Mark>& spans)
{
    const qsizetype n = t.size();
    const char16_t* const units = t.utf16();
    qsizetype longest = 0;
    for (qsizetype i = 0; i < n;) {
        i = nextLoud(units, i, n);
        if (i >= n)
            break;
        const char16_t c = units[i];
        if (c < 0x80 ? quietAscii[c] : !QChar::isSurrogate(c)) {
            ++i;
            continue;
        }
        if (c == u':') {
            if (!linked && i + 2 < n && t[i + 1] == u'/' && t[i + 2] == u'/')
                return Found::addresses;
            ++i;
            continue;
        }
        if (c != u'`') {
            if (!isSimpleCharacter(t, i))
                return Found::notSimple;
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < n && t[end] == u'`')
            ++end;
        if (end - i > longestTicks)
            return Found::notSimple;
        longest = std::max(longest, end - i);
        ticks.push_back({i, end - i});
        i = end;
    }
    if (ticks.empty())
        return Found::spans;
    // The next string of the same length after each one.
    next.resize(ticks.size());
    std::array<qsizetype, longestTicks + 1> last;
    std::fill_n(last.begin(), longest + 1, -1);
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
        const QStringView content =
            t.sliced(span.contentBegin, span.contentEnd - span.contentBegin);
        if (content.contains(u'\n'))
            return Found::notSimple;
        // One space comes off each end when both ends have one and not all is space.
        if (content.size() >= 2 && content.front() == u' ' && content.back() == u' '
            && std::any_of(content.begin(), content.end(), [](QChar c) { return c != u' '; })) {
            ++span.contentBegin;
            --span.contentEnd;
        }
        spans.push_back(span);
        k = j + 1;
    }
    return Found::spans;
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

// Characters of a link target or an angle-bracket address taken without doubt: no white space,
// parentheses, brackets, escapes, entities or backticks, and no Unicode white space.
bool isAddressCharacter(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80) {
        switch (u) {
        case u'(': case u')': case u'[': case u']': case u'<': case u'>': case u'\\': case u'&':
        case u'`':
            return false;
        default:
            return u > 0x20 && u < 0x7F;
        }
    }
    return c.isSurrogate() || c.isLetterOrNumber();
}

// The end of the address that starts at from; -1 where md4c could pair a delimiter inside it
// with one outside, since it collects emphasis marks there before it sees the link: only
// delimiters that can neither open nor close are taken.
qsizetype addressEnd(QStringView t, qsizetype from)
{
    qsizetype i = from;
    while (i < t.size() && isAddressCharacter(t[i])) {
        if (!isDelimiter(t[i])) {
            ++i;
            continue;
        }
        qsizetype runEnd = i;
        while (runEnd < t.size() && t[runEnd] == t[i])
            ++runEnd;
        if (roleOf(t, i, runEnd) != Role::literal)
            return -1;
        i = runEnd;
    }
    return i;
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
        const StyledText::Look look = style.link ? StyledText::Look::link
            : style.code                         ? StyledText::Look::code
                                                 : StyledText::Look::plain;
        if (!m_runs.isEmpty()) {
            StyledText::Run& last = m_runs.last();
            if (last.emphasis == style.emphasis && last.strong == style.strong
                && last.code == style.code && last.strikethrough == style.strikethrough
                && last.look == look && last.link == style.link) {
                last.length += piece.size();
                return;
            }
        }
        StyledText::Run run = style;
        run.start = before;
        run.length = piece.size();
        run.look = look;
        m_runs.append(std::move(run));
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

// Marks every construct of the text in order, or gives up at the first doubt. Links are
// "[label](target)" with a label on one line holding no brackets, and "<http://…>".
bool findMarks(QStringView t, const std::vector<Mark>& spans, std::vector<Mark>& marks)
{
    const qsizetype n = t.size();
    size_t nextSpan = 0;
    // Emphasis inside a link's label pairs up there, apart from what is outside.
    qsizetype openOutside = -1;
    qsizetype openInLabel = -1;
    qsizetype labelClose = -1;
    qsizetype linkEnd = -1;
    for (qsizetype i = 0; i < n;) {
        const qsizetype stop = std::min(labelClose >= 0 ? labelClose : n,
                                        nextSpan < spans.size() ? spans[nextSpan].begin : n);
        i = nextMarkCharacter(t.utf16(), i, stop);
        if (i >= n)
            break;
        if (nextSpan < spans.size() && i == spans[nextSpan].begin) {
            marks.push_back(spans[nextSpan]);
            i = spans[nextSpan].end;
            ++nextSpan;
            continue;
        }
        const QChar c = t[i];
        if (i == labelClose) {
            if (openInLabel >= 0)
                return false;
            Mark close;
            close.kind = Mark::Kind::linkClose;
            close.begin = i;
            close.end = linkEnd;
            marks.push_back(close);
            labelClose = -1;
            i = linkEnd;
            continue;
        }
        if (c == u'[') {
            if (labelClose >= 0 || (i > 0 && t[i - 1] == u'!'))
                return false;
            qsizetype j = i + 1;
            for (size_t span = nextSpan; j < n && t[j] != u']';) {
                if (span < spans.size() && j == spans[span].begin) {
                    j = spans[span].end;
                    ++span;
                    continue;
                }
                if (t[j] == u'[' || t[j] == u'\n' || t[j] == u'<')
                    return false;
                ++j;
            }
            if (j >= n || j == i + 1 || j + 1 >= n || t[j + 1] != u'(')
                return false;
            const qsizetype target = j + 2;
            const qsizetype targetEnd = addressEnd(t, target);
            if (targetEnd <= target || targetEnd >= n || t[targetEnd] != u')')
                return false;
            Mark open;
            open.kind = Mark::Kind::linkOpen;
            open.begin = i;
            open.end = i + 1;
            open.contentBegin = target;
            open.contentEnd = targetEnd;
            marks.push_back(open);
            labelClose = j;
            linkEnd = targetEnd + 1;
            ++i;
            continue;
        }
        if (c == u'<') {
            const QStringView rest = t.sliced(i + 1);
            const qsizetype scheme = rest.startsWith(u"http://") ? 7
                : rest.startsWith(u"https://")                   ? 8
                                                                 : 0;
            if (scheme == 0 || labelClose >= 0)
                return false;
            const qsizetype address = i + 1 + scheme;
            const qsizetype addressStop = addressEnd(t, address);
            if (addressStop <= address || addressStop >= n || t[addressStop] != u'>')
                return false;
            Mark link;
            link.kind = Mark::Kind::autolink;
            link.begin = i;
            link.end = addressStop + 1;
            link.contentBegin = i + 1;
            link.contentEnd = addressStop;
            marks.push_back(link);
            i = link.end;
            continue;
        }
        if (!isDelimiter(c)) {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < n && t[end] == c)
            ++end;
        const Role role = roleOf(t, i, end);
        if (role == Role::doubt)
            return false;
        // Only openers and closers that alternate, each closer like its opener, pair up
        // without the finer rules of nesting.
        qsizetype& open = labelClose >= 0 ? openInLabel : openOutside;
        if (role == Role::opener) {
            if (open >= 0)
                return false;
            open = qsizetype(marks.size());
        } else if (role == Role::closer) {
            if (open < 0 || marks[open].delimiter != c.unicode()
                || marks[open].end - marks[open].begin != end - i)
                return false;
            open = -1;
        }
        if (role != Role::literal) {
            Mark mark;
            mark.kind = role == Role::opener ? Mark::Kind::opener : Mark::Kind::closer;
            mark.begin = i;
            mark.end = end;
            mark.delimiter = c.unicode();
            marks.push_back(mark);
        }
        i = end;
    }
    return openOutside < 0 && labelClose < 0;
}

std::optional<StyledText> readLinked(const QString& text, QString* linked)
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
    // Without room for a linked text, the text is linked already.
    switch (findCodeSpans(text, linked == nullptr, ticks, next, spans)) {
    case Found::notSimple:
        return std::nullopt;
    case Found::addresses:
        *linked = autolinkOutsideCodeSpans(text);
        return readLinked(*linked, nullptr);
    case Found::spans:
        break;
    }
    if (!findMarks(text, spans, marks))
        return std::nullopt;
    if (marks.empty())
        return StyledText::plain(text);

    const QStringView all(text);
    // Each mark starts at most one run, and so does the text after it.
    SimpleBuilder out(text.size(), qsizetype(marks.size()) + 1);
    int emphasis = 0;
    int strong = 0;
    int strikethrough = 0;
    qsizetype at = 0;
    for (const Mark& mark : marks) {
        out.put(all.sliced(at, mark.begin - at));
        const QStringView content =
            all.sliced(mark.contentBegin, mark.contentEnd - mark.contentBegin);
        switch (mark.kind) {
        case Mark::Kind::code:
            out.style.code = true;
            out.put(content);
            out.style.code = false;
            break;
        case Mark::Kind::autolink:
            out.style.link = content.toString();
            out.put(content);
            out.style.link.reset();
            break;
        case Mark::Kind::linkOpen:
            out.style.link = content.toString();
            break;
        case Mark::Kind::linkClose:
            out.style.link.reset();
            break;
        case Mark::Kind::opener:
        case Mark::Kind::closer: {
            // A label's emphasis can sit inside the same emphasis around the link.
            int& depth = mark.delimiter == u'~' ? strikethrough
                : mark.end - mark.begin == 2    ? strong
                                                : emphasis;
            depth += mark.kind == Mark::Kind::opener ? 1 : -1;
            out.style.strikethrough = strikethrough > 0;
            out.style.strong = strong > 0;
            out.style.emphasis = emphasis > 0;
            break;
        }
        }
        at = mark.end;
    }
    out.put(all.sliced(at));
    return out.finish();
}

} // namespace

std::optional<StyledText> readSimple(const QString& text, QString* linked)
{
    QString scratch;
    return readLinked(text, linked ? linked : &scratch);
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
