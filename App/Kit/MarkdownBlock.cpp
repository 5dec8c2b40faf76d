/*
 * Turns Markdown into a flat list of blocks in one forward pass over its lines. splitLines() cuts
 * the text into views and flags the lines with a pipe; BlockPass then tests each trimmed line
 * against the block kinds in a fixed order, gathering paragraph, list and quote lines until a line
 * of another kind closes them. That order settles lines that fit several kinds. Inline syntax
 * stays raw in the blocks. The views point into the source string, which must stay alive and
 * unchanged during the pass, while finished blocks own their text. parseCached() puts a cache
 * keyed by the whole text in front.
 */
#include "App/Kit/MarkdownBlock.h"

#include <QScopeGuard>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <algorithm>
#include <iterator>
#include <limits>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

// Trimming removes space, tab and the other space separators, never line breaks.
bool isHorizontalSpace(QChar c)
{
    if (c == u' ' || c == u'\t')
        return true;
    // Below 0x80 only space and tab count, which spares most text the category lookup; a no-break
    // space (U+00A0) is trimmed too.
    return c.unicode() >= 0x80 && c.category() == QChar::Separator_Space;
}

QStringView trimmed(QStringView line)
{
    qsizetype begin = 0;
    qsizetype end = line.size();
    while (begin < end && isHorizontalSpace(line[begin]))
        ++begin;
    while (end > begin && isHorizontalSpace(line[end - 1]))
        --end;
    return line.sliced(begin, end - begin);
}

// Any white space, line breaks included, as a pattern's "\s" takes it.
bool isSpace(QChar c) { return c.isSpace(); }

// The text's lines, and for each whether it holds a '|' (only such a line can be a table row):
// one pass over the text, eight units at a time where the processor allows.
struct Lines
{
    std::vector<QStringView> text;
    // Runs parallel to text: splitLines() appends to both together, so one index serves both.
    std::vector<char> hasPipe;
};

void splitLines(const QString& source, Lines& lines)
{
    lines.text.clear();
    lines.hasPipe.clear();
    const char16_t* const data = reinterpret_cast<const char16_t*>(source.constData());
    const qsizetype n = source.size();
    qsizetype begin = 0;
    bool pipe = false;
    // Must be called in ascending order of i: a pipe only marks the line still open, a feed closes
    // that line and clears the mark for the next.
    const auto unit = [&](qsizetype i) {
        if (data[i] == u'|') {
            pipe = true;
            return;
        }
        QStringView line(data + begin, i - begin);
        // With "\r\n" the '\r' belongs to the break, not to the line.
        if (line.endsWith(u'\r'))
            line.chop(1);
        lines.text.push_back(line);
        lines.hasPipe.push_back(pipe);
        pipe = false;
        begin = i + 1;
    };
    qsizetype i = 0;
#ifdef __SSE2__
    const __m128i feeds = _mm_set1_epi16(short(u'\n'));
    const __m128i pipes = _mm_set1_epi16(short(u'|'));
    for (; i + 8 <= n; i += 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        // A matching 16-bit unit sets two neighbouring bits of the mask: a feed in unit 3 sets
        // bits 6 and 7, the lowest set bit is 6, and 6 / 2 gives the unit back.
        unsigned found = unsigned(_mm_movemask_epi8(
            _mm_or_si128(_mm_cmpeq_epi16(units, feeds), _mm_cmpeq_epi16(units, pipes))));
        while (found != 0) {
            const int byte = __builtin_ctz(found);
            unit(i + byte / 2);
            // Both bits of the unit go, else its second bit would report the same unit again.
            found &= ~(3u << byte);
        }
    }
#endif
    // The fewer than eight units left over, or the whole text where there is no SSE2.
    for (; i < n; ++i)
        if (data[i] == u'\n' || data[i] == u'|')
            unit(i);
    // The last line has no feed to close it. An empty text thus gives one empty line, so the list
    // is never empty.
    lines.text.emplace_back(data + begin, n - begin);
    lines.hasPipe.push_back(pipe);
}

template <typename Lines>
QString joinLines(const Lines& lines, qsizetype from, qsizetype to)
{
    if (to - from == 1)
        return lines[from].toString();
    // The buffer is uninitialised, so this sum must match what is copied: lines of 2, 0 and 5
    // units need 2 + 1 + 0 + 1 + 5 = 9. An empty range, as between two adjacent fences, gives an
    // empty string.
    qsizetype size = 0;
    for (qsizetype i = from; i < to; ++i)
        size += lines[i].size() + (i > from ? 1 : 0);
    QString joined(std::max<qsizetype>(size, 0), Qt::Uninitialized);
    QChar* out = joined.data();
    for (qsizetype i = from; i < to; ++i) {
        if (i > from)
            *out++ = u'\n';
        out = std::copy(lines[i].begin(), lines[i].end(), out);
    }
    return joined;
}

// "(.+)$" after a run of white space [spaceBegin, spaceEnd) that the pattern needs at least one
// character of: the run gives back its last character when nothing else is left.
qsizetype restAfterSpace(QStringView t, qsizetype spaceBegin, qsizetype spaceEnd)
{
    if (spaceEnd == spaceBegin)
        return -1;
    // The usual case: in "- a" the space is [1, 2) and the text starts at 2.
    if (spaceEnd < t.size())
        return spaceEnd;
    // With nothing but white space left, one character must serve as the gap and another as the
    // text, hence at least two.
    return spaceEnd - spaceBegin >= 2 ? t.size() - 1 : -1;
}

qsizetype spaceRunEnd(QStringView t, qsizetype from)
{
    while (from < t.size() && isSpace(t[from]))
        ++from;
    return from;
}

// ^(#{1,6})\s+(.+?)\s*#*$
bool matchHeading(QStringView t, int& level, QStringView& text)
{
    qsizetype hashes = 0;
    while (hashes < t.size() && t[hashes] == u'#')
        ++hashes;
    // The run is counted whole, so seven hashes make no heading rather than a level 6 one with '#'
    // in its text.
    if (hashes < 1 || hashes > 6)
        return false;
    const qsizetype spaceEnd = spaceRunEnd(t, hashes);
    const qsizetype rest = restAfterSpace(t, hashes, spaceEnd);
    if (rest < 0)
        return false;
    level = int(hashes);
    // The lazy text gives up a closing run of '#' and the white space before it.
    qsizetype tail = t.size();
    // In "## Title ##" rest is 3 and tail goes from 11 to 9, then over the space to 8, leaving
    // "Title". The white space is optional, so "# C#" gives "C".
    while (tail > rest && t[tail - 1] == u'#')
        --tail;
    while (tail > rest && isSpace(t[tail - 1]))
        --tail;
    // The text keeps at least one character: in "# ##" tail falls back to rest, 2, so end is 3 and
    // the text is "#".
    const qsizetype end = std::max(rest + 1, tail);
    text = t.sliced(rest, end - rest);
    return true;
}

// ^(=+|-+)$
bool isUnderline(QStringView t)
{
    if (t.isEmpty() || (t[0] != u'=' && t[0] != u'-'))
        return false;
    return std::all_of(t.begin(), t.end(), [&](QChar c) { return c == t[0]; });
}

// ^(\-\s*){3,}$|^(\*\s*){3,}$|^(_\s*){3,}$
bool isRule(QStringView t)
{
    if (t.isEmpty() || (t[0] != u'-' && t[0] != u'*' && t[0] != u'_'))
        return false;
    const QChar mark = t[0];
    int marks = 0;
    // White space between the marks is free, so "* * *" counts three; a second kind of mark, as in
    // "--*", refuses the line.
    for (QChar c : t) {
        if (c == mark)
            ++marks;
        else if (!isSpace(c))
            return false;
    }
    return marks >= 3;
}

// ^\|?\s*:?-{2,}:?\s*(\|\s*:?-{2,}:?\s*)*\|?$
bool isSeparatorRow(QStringView t)
{
    qsizetype i = 0;
    const qsizetype n = t.size();
    // Reads one cell with the white space around it and leaves i just after. On failure i stops
    // inside the cell, which does no harm because the whole match is then given up.
    const auto cell = [&] {
        i = spaceRunEnd(t, i);
        if (i < n && t[i] == u':')
            ++i;
        qsizetype dashes = 0;
        while (i < n && t[i] == u'-') {
            ++i;
            ++dashes;
        }
        if (dashes < 2)
            return false;
        if (i < n && t[i] == u':')
            ++i;
        i = spaceRunEnd(t, i);
        return true;
    };
    if (i < n && t[i] == u'|')
        ++i;
    // One cell without pipes is enough, so a bare "---" passes; the caller must check that the
    // line above has a pipe.
    if (!cell())
        return false;
    while (i < n) {
        if (t[i] != u'|')
            return false;
        ++i;
        // A closing pipe needs no cell after it: in "|---|---|" the second cell ends at 8, the
        // pipe moves i to 9, and that is the end.
        if (i == n)
            return true;
        if (!cell())
            return false;
    }
    return true;
}

bool isBulletMark(QChar c)
{
    return c == u'-' || c == u'*' || c == u'+' || c == u'\u00B7' || c == u'\u2022';
}

// ^[-*+·•]\s+(\[([ xX])\]\s+)?(.+)$
bool matchBullet(QStringView t, QStringView& text, std::optional<bool>& checked)
{
    if (t.isEmpty() || !isBulletMark(t[0]))
        return false;
    const qsizetype spaceEnd = spaceRunEnd(t, 1);
    const qsizetype rest = restAfterSpace(t, 1, spaceEnd);
    if (rest < 0)
        return false;
    // Three states come out: absent for a plain item, false for an empty box, true for a ticked
    // one. The text is first taken whole and narrowed only if a box with text after it is found.
    checked.reset();
    text = t.sliced(rest);
    // For "- [x] done" rest is 2, the brackets stand at 2 and 4, and the text starts at 6. "- [x]"
    // has nothing after the box, so it stays a plain item with the text "[x]".
    if (rest == spaceEnd && rest + 2 < t.size() && t[rest] == u'[' && t[rest + 2] == u']') {
        const QChar box = t[rest + 1];
        if (box == u' ' || box == u'x' || box == u'X') {
            const qsizetype boxSpaceEnd = spaceRunEnd(t, rest + 3);
            const qsizetype boxRest = restAfterSpace(t, rest + 3, boxSpaceEnd);
            if (boxRest >= 0) {
                checked = box != u' ';
                text = t.sliced(boxRest);
            }
        }
    }
    return true;
}

qint64 decimalValue(QStringView digits)
{
    qint64 value = 0;
    for (QChar c : digits) {
        const int digit = c.digitValue();
        // Tested before multiplying, so the sum below cannot overflow: 9223372036854775807 still
        // fits, while one more makes the list start at 1.
        if (value > (std::numeric_limits<qint64>::max() - digit) / 10)
            return 1;
        value = value * 10 + digit;
    }
    return value;
}

// ^(\d+)[.)]\s+(.+)$
bool matchNumbered(QStringView t, qint64& number, QStringView& text)
{
    qsizetype digits = 0;
    while (digits < t.size() && t[digits].isDigit())
        ++digits;
    if (digits == 0 || digits >= t.size() || (t[digits] != u'.' && t[digits] != u')'))
        return false;
    const qsizetype spaceEnd = spaceRunEnd(t, digits + 1);
    const qsizetype rest = restAfterSpace(t, digits + 1, spaceEnd);
    if (rest < 0)
        return false;
    number = decimalValue(t.first(digits));
    text = t.sliced(rest);
    return true;
}

// Begins with three backticks or three tildes.
bool isFence(QStringView t, QChar mark)
{
    return t.size() >= 3 && t[0] == mark && t[1] == mark && t[2] == mark;
}

int indentation(QStringView line)
{
    // A tab adds 4 wherever it stands. Other space separators end the count, although trimmed()
    // removes them.
    int count = 0;
    for (QChar c : line) {
        if (c == u' ')
            count += 1;
        else if (c == u'\t')
            count += 4;
        else
            break;
    }
    return count;
}

// The state of one pass. Between lines at most one of the four buffers holds anything, since each
// branch that fills one has closed the others; a new branch must keep this, or blocks come out in
// the wrong order.
class BlockPass
{
public:
    QList<MarkdownBlock> blocks;

    void run(const Lines& all, qsizetype i)
    {
        m_hasPipe = &all.hasPipe;
        // Each call returns an index above the one it was given, which is what ends the loop.
        while (i < std::ssize(all.text))
            i = examine(all.text, i);
        closeAll();
    }

private:
    QList<QStringView> m_paragraph;
    QList<MarkdownBlock::ListItem> m_bullets;
    QList<MarkdownBlock::ListItem> m_numbered;
    // The number of the open numbered list's first item; it means something only while m_numbered
    // is not empty.
    qint64 m_start = 1;
    QList<QStringView> m_quote;
    const std::vector<char>* m_hasPipe = nullptr;

    void closeParagraph()
    {
        if (m_paragraph.isEmpty())
            return;
        blocks.append(MarkdownBlock::paragraph(joinLines(m_paragraph, 0, m_paragraph.size())));
        m_paragraph.clear();
    }
    void closeBullets()
    {
        if (m_bullets.isEmpty())
            return;
        // The exchange empties the buffer as it hands the items over, so closing again adds no
        // second block.
        blocks.append(MarkdownBlock::bullets(std::exchange(m_bullets, {})));
    }
    void closeNumbered()
    {
        if (m_numbered.isEmpty())
            return;
        blocks.append(MarkdownBlock::numbered(std::exchange(m_numbered, {}), m_start));
    }
    void closeQuote()
    {
        if (m_quote.isEmpty())
            return;
        blocks.append(MarkdownBlock::quote(joinLines(m_quote, 0, m_quote.size())));
        m_quote.clear();
    }
    void closeAll()
    {
        closeParagraph();
        closeBullets();
        closeNumbered();
        closeQuote();
    }

    // Handles the line at i (and whatever it takes with it); returns the next line to look at.
    qsizetype examine(const std::vector<QStringView>& lines, qsizetype i)
    {
        const QStringView line = lines[i];
        const QStringView t = trimmed(line);

        // Tested first, and its body is skipped over here, so headings, rules or tables inside
        // code are not read as blocks.
        if (isFence(t, u'`') || isFence(t, u'~')) {
            closeAll();
            const QChar fence = t[0];
            const QStringView language = trimmed(t.sliced(3));
            qsizetype end = i + 1;
            // Only the opening mark closes the block, so "~~~" within backticks is code. Without a
            // closing fence the code runs to the end of the text.
            while (end < std::ssize(lines) && !isFence(trimmed(lines[end]), fence))
                ++end;
            // The lines are joined untrimmed, which keeps the code's indentation.
            blocks.append(MarkdownBlock::code(
                joinLines(lines, i + 1, end),
                language.isEmpty() ? std::nullopt : std::optional<QString>(language.toString())));
            return end < std::ssize(lines) ? end + 1 : end;
        }
        if (t.isEmpty()) {
            closeAll();
            return i + 1;
        }
        int level = 0;
        QStringView text;
        if (matchHeading(t, level, text)) {
            closeAll();
            blocks.append(MarkdownBlock::heading(level, text.toString()));
            return i + 1;
        }
        // Must come before the rule test: "---" under a single paragraph line makes that line a
        // level 2 heading, but under two lines it is a rule. Nothing else can be open here, so
        // only the paragraph is cleared.
        if (m_paragraph.size() == 1 && isUnderline(t)) {
            blocks.append(MarkdownBlock::heading(t[0] == u'=' ? 1 : 2, m_paragraph[0].toString()));
            m_paragraph.clear();
            return i + 1;
        }
        // Must come before the bullet test, which would take "- - -" for an item with the text "-
        // -".
        if (isRule(t)) {
            closeAll();
            blocks.append(MarkdownBlock::rule());
            return i + 1;
        }
        if (t.startsWith(u'>')) {
            closeParagraph();
            closeBullets();
            closeNumbered();
            QStringView rest = t.sliced(1);
            // Only one space belongs to the mark; further ones stay in the text. A lone ">" adds
            // an empty line and keeps the quote open.
            if (rest.startsWith(u' '))
                rest = rest.sliced(1);
            m_quote.append(rest);
            return i + 1;
        }
        // A quote does not run on into a line without its mark.
        if (!m_quote.isEmpty())
            closeAll();
        // The flag is more than a shortcut: "---" alone passes as a separator row, so without it
        // ordinary text above a rule could become a table header.
        if ((*m_hasPipe)[i] && i + 1 < std::ssize(lines) && isSeparatorRow(trimmed(lines[i + 1]))) {
            closeAll();
            const QStringList header = MarkdownBlock::splitRow(t);
            QList<QStringList> rows;
            qsizetype next = i + 2;
            for (; next < std::ssize(lines); ++next) {
                // A blank line has no pipe and so ends the table; a line with one is a row even if
                // it looks like a list item.
                if (!(*m_hasPipe)[next])
                    break;
                const QStringView row = trimmed(lines[next]);
                QStringList cells = MarkdownBlock::splitRow(row);
                // Every row gets the header's width: under three header cells, a row of two gains
                // an empty one and a row of five loses its last two.
                cells.resize(header.size());
                rows.append(std::move(cells));
            }
            blocks.append(MarkdownBlock::table(header, std::move(rows)));
            return next;
        }
        const int indent = indentation(line);
        // Two columns make a level, up to 4: an indent of 3 gives 1, a tab gives 2, and 12 columns
        // still give 4.
        const int depth = std::min(indent / 2, 4);
        std::optional<bool> checked;
        if (matchBullet(t, text, checked)) {
            closeParagraph();
            // The two list kinds close each other whatever their depth, so "1. a", "  - b", "2. c"
            // become three blocks, the last one starting at 2.
            closeNumbered();
            m_bullets.append({text.toString(), depth, checked});
            return i + 1;
        }
        qint64 number = 1;
        if (matchNumbered(t, number, text)) {
            closeParagraph();
            closeBullets();
            if (m_numbered.isEmpty())
                m_start = number;
            m_numbered.append({text.toString(), depth, std::nullopt});
            return i + 1;
        }
        // An indented line without a mark continues the last item, joined by a space rather than a
        // line break. Only one list can be open, so the choice below is never in doubt.
        if (indent >= 2 && (!m_bullets.isEmpty() || !m_numbered.isEmpty())) {
            QString& last = (m_bullets.isEmpty() ? m_numbered : m_bullets).last().text;
            last.append(u' ');
            last.append(t);
            return i + 1;
        }
        if (!m_bullets.isEmpty() || !m_numbered.isEmpty())
            closeAll();
        m_paragraph.append(t);
        return i + 1;
    }
};

} // namespace

MarkdownBlock MarkdownBlock::paragraph(QString text)
{
    // Each factory sets the fields its kind uses and leaves the others as a default-made block has
    // them.
    MarkdownBlock block;
    block.kind = Kind::paragraph;
    block.text = std::move(text);
    return block;
}

MarkdownBlock MarkdownBlock::heading(int level, QString text)
{
    MarkdownBlock block;
    block.kind = Kind::heading;
    block.level = level;
    block.text = std::move(text);
    return block;
}

MarkdownBlock MarkdownBlock::bullets(QList<ListItem> items)
{
    MarkdownBlock block;
    block.kind = Kind::bullets;
    block.items = std::move(items);
    return block;
}

MarkdownBlock MarkdownBlock::numbered(QList<ListItem> items, qint64 start)
{
    MarkdownBlock block;
    block.kind = Kind::numbered;
    block.items = std::move(items);
    block.start = start;
    return block;
}

MarkdownBlock MarkdownBlock::quote(QString text)
{
    MarkdownBlock block;
    block.kind = Kind::quote;
    block.text = std::move(text);
    return block;
}

MarkdownBlock MarkdownBlock::code(QString text, std::optional<QString> language)
{
    MarkdownBlock block;
    block.kind = Kind::code;
    block.text = std::move(text);
    block.language = std::move(language);
    return block;
}

MarkdownBlock MarkdownBlock::table(QStringList header, QList<QStringList> rows)
{
    MarkdownBlock block;
    block.kind = Kind::table;
    block.header = std::move(header);
    block.rows = std::move(rows);
    return block;
}

MarkdownBlock MarkdownBlock::rule()
{
    MarkdownBlock block;
    block.kind = Kind::rule;
    return block;
}

QList<MarkdownBlock> MarkdownBlock::parse(const QString& markdown)
{
    // The line list is scratch space kept between calls; a huge text gives its space back.
    thread_local Lines all;
    // Clears the views left by the previous call, whose string may be gone by now, but keeps their
    // storage for reuse.
    splitLines(markdown, all);
    const auto release = qScopeGuard([] {
        // Runs on return, once the pass has finished with the views; past 65536 lines of capacity
        // the storage is freed instead of kept by the thread.
        if (all.text.capacity() > 65536)
            all = Lines();
    });
    const std::vector<QStringView>& lines = all.text;
    BlockPass pass;
    // A guess of one block per eight lines, which only saves regrowth.
    pass.blocks.reserve(lines.size() / 8 + 1);
    qsizetype first = 0;
    if (lines.size() >= 2 && trimmed(lines[0]) == u"---") {
        for (qsizetype k = 1; k < std::ssize(lines); ++k) {
            if (trimmed(lines[k]) == u"---") {
                pass.blocks.append(code(joinLines(lines, 1, k), u"yaml"_s));
                first = k + 1;
                break;
            }
        }
    }
    pass.run(all, first);
    return pass.blocks;
}

QStringList MarkdownBlock::splitRow(QStringView line)
{
    // Expects a trimmed line, or an outer pipe would go unseen. "| a | b |" loses its outer pipes
    // and splits into "a" and "b"; without this step it would have an empty cell at each end.
    if (line.startsWith(u'|'))
        line = line.sliced(1);
    if (line.endsWith(u'|'))
        line.chop(1);
    QStringList cells;
    cells.reserve(std::count(line.begin(), line.end(), u'|') + 1);
    qsizetype begin = 0;
    // Going one past the end treats the line's end as a pipe, which adds the last cell; an empty
    // line therefore gives one empty cell.
    for (qsizetype i = 0; i <= line.size(); ++i) {
        if (i < line.size() && line[i] != u'|')
            continue;
        cells.append(trimmed(line.sliced(begin, i - begin)).toString());
        begin = i + 1;
    }
    return cells;
}

QList<MarkdownBlock> MarkdownBlock::parseCached(const QString& markdown)
{
    if (std::optional<Parsed> hit = cache().object(markdown))
        return hit->blocks;
    QList<MarkdownBlock> blocks = parse(markdown);
    // QList shares its data implicitly, so the cached copy and the returned list use one storage
    // until either is changed.
    cache().insert(markdown, Parsed{blocks}, markdown.size());
    return blocks;
}

TextCache<MarkdownBlock::Parsed>& MarkdownBlock::cache()
{
    // Made at the first call and shared by all threads, unlike the line list in parse(), which
    // each thread has for itself.
    static TextCache<Parsed> instance(8'000'000);
    return instance;
}

} // namespace zuvex
