#include "App/Kit/FeedRichText.h"

#include "App/Kit/Theme.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

constexpr QChar kLineSeparator(0x2028);
// Marks a block that the next block continues: a streamed paragraph settled line by line.
constexpr int kContinued = QTextFormat::UserProperty + 1;
// Around the text of a table cell.
constexpr QSizeF kCellPadding(12, 7);

QString keptInParagraph(QString text)
{
    text.replace(u'\n', kLineSeparator);
    return text;
}

bool isFenceLine(QStringView line)
{
    qsizetype i = 0;
    while (i < line.size() && line[i] == u' ')
        ++i;
    const QStringView rest = line.sliced(i);
    return rest.startsWith(u"```") || rest.startsWith(u"~~~");
}

// The last offset after `from` that starts a line following an empty line outside a code fence:
// the blocks before it no longer change when more text arrives.
qsizetype lastSettledBoundary(const QString& text, qsizetype from, bool inFence)
{
    qsizetype boundary = from;
    bool previousEmpty = false;
    qsizetype lineStart = from;
    while (lineStart < text.size()) {
        const qsizetype feed = text.indexOf(u'\n', lineStart);
        if (feed < 0) {
            // The last line is still open; once it holds more than spaces, a paragraph that a
            // blank line ended is finished too: not laid out again with every delta of the next.
            if (!inFence && previousEmpty && !QStringView(text).sliced(lineStart).trimmed().isEmpty())
                boundary = lineStart;
            break;
        }
        const QStringView line = QStringView(text).sliced(lineStart, feed - lineStart);
        const bool empty = line.trimmed().isEmpty();
        if (isFenceLine(line))
            inFence = !inFence;
        if (!inFence && previousEmpty && !empty)
            boundary = lineStart;
        previousEmpty = empty && !inFence;
        lineStart = feed + 1;
    }
    return boundary;
}

// Where a slice of Markdown that starts at `from`, with a code fence open there or not, ends.
struct Cut
{
    qsizetype end = 0;
    // The cut splits a paragraph, a list or code, which the next slice continues.
    bool inside = false;
    // The opening line of the fence still open at `end`; empty when none is.
    QString fence;
};

constexpr QChar kBreakHere(0x200B);

// A run with no break in it gets a zero-width break every few characters once it is long: the
// line breaking of one long run costs the square of its length, and the lines look the same.
QString breakLongRuns(QString text)
{
    constexpr qsizetype longRun = 256;
    constexpr qsizetype every = 16;
    qsizetype run = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isSpace() || c == kBreakHere) {
            run = 0;
            continue;
        }
        ++run;
        if (run >= longRun && run % every == 0 && !c.isHighSurrogate())
            text.insert(++i, kBreakHere);
    }
    return text;
}

Cut markdownCut(const QString& text, qsizetype from, qsizetype limit, const QString& fence)
{
    const qsizetype stop = std::min(text.size(), from + limit);
    QString open = fence;
    std::optional<Cut> blank;
    std::optional<Cut> line;
    bool previousEmpty = false;
    qsizetype lineStart = from;
    while (lineStart < stop) {
        const qsizetype feed = text.indexOf(u'\n', lineStart);
        if (feed < 0 || feed >= stop)
            break;
        const QStringView view = QStringView(text).sliced(lineStart, feed - lineStart);
        const bool empty = view.trimmed().isEmpty();
        if (isFenceLine(view))
            open = open.isEmpty() ? view.toString() : QString();
        if (open.isEmpty() && previousEmpty && !empty && lineStart > from)
            blank = Cut{lineStart, false, {}};
        previousEmpty = empty && open.isEmpty();
        lineStart = feed + 1;
        // A cut just before a closing fence would leave an empty code box behind.
        const bool beforeClosing = !open.isEmpty()
            && isFenceLine(QStringView(text).sliced(lineStart, std::min<qsizetype>(64, text.size() - lineStart)));
        if (lineStart < stop && !beforeClosing)
            line = Cut{lineStart, true, open};
    }
    if (stop == text.size())
        return Cut{stop, false, open};
    if (blank)
        return *blank;
    if (line)
        return *line;
    // One line longer than a slice: after its last space, else anywhere but inside a pair.
    // Looked for in the slice only: a search back to the start of the text makes slicing square.
    const qsizetype space = QStringView(text).sliced(lineStart, stop - lineStart).lastIndexOf(u' ');
    if (space >= 0)
        return Cut{lineStart + space + 1, true, open};
    qsizetype end = stop;
    if (end - 1 > from && text[end - 1].isHighSurrogate())
        --end;
    return Cut{end, true, open};
}

} // namespace

FeedRichText::FeedRichText(RichText::Style style, std::optional<QFont> plainFont)
    : m_style(std::move(style)), m_plainFont(plainFont.value_or(Theme::font(m_style.size)))
{
    m_document.setUndoRedoEnabled(false);
    m_document.setDocumentMargin(0);
    m_document.setDefaultFont(Theme::font(m_style.size));
    // A word wider than the line wraps inside it rather than running past the row.
    QTextOption option = m_document.defaultTextOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_document.setDefaultTextOption(option);
}

FeedRichText::~FeedRichText() = default;

void FeedRichText::setPlain(const QString& text, qreal lineSpacing)
{
    QString clean = text;
    clean.replace(u"\r\n"_s, u"\n"_s);
    // A text that only grew (streamed thinking) gets its new part appended.
    const bool grows = !m_markdown && !m_source.isNull() && clean.size() > m_plain.size() && clean.startsWith(m_plain)
        && m_lineSpacing == lineSpacing;
    if (!m_markdown && !m_source.isNull() && clean == m_plain && m_lineSpacing == lineSpacing)
        return;
    m_markdown = false;
    // Of a text that grew, only the new part is copied (see setMarkdown).
    if (grows && text.size() >= m_source.size() && QStringView(text).first(m_source.size()) == m_source)
        m_source.append(QStringView(text).sliced(m_source.size()));
    else
        m_source = text;
    m_lineSpacing = lineSpacing;
    if (grows) {
        const bool waiting = pending();
        m_plain.append(QStringView(clean).sliced(m_plain.size()));
        // A part still waiting, or a new part too long to write at once, goes in with grow().
        if (waiting || m_plain.size() - m_built > wholeLimit)
            return;
        QTextCursor cursor(&m_document);
        cursor.movePosition(QTextCursor::End);
        m_changedFrom = cursor.position();
        cursor.insertText(breakLongRuns(m_plain.mid(m_built)), plainFormat());
        m_built = m_plain.size();
        return;
    }
    m_plain = clean;
    rebuildPlain();
}

QTextCharFormat FeedRichText::plainFormat() const
{
    QTextCharFormat format;
    format.setFont(m_plainFont);
    format.setForeground(m_style.color);
    return format;
}

void FeedRichText::rebuildPlain()
{
    m_changedFrom = 0;
    m_code.clear();
    m_tables.clear();
    m_document.clear();
    ++m_rebuilds;
    m_slices = 0;
    m_built = 0;
    m_plainCut = false;
    QTextCursor cursor(&m_document);
    QTextBlockFormat block;
    if (m_lineSpacing > 0)
        block.setLineHeight(m_lineSpacing, QTextBlockFormat::LineDistanceHeight);
    cursor.setBlockFormat(block);
    cursor.setBlockCharFormat(plainFormat());
    if (m_plain.size() <= wholeLimit) {
        cursor.insertText(breakLongRuns(m_plain), plainFormat());
        m_built = m_plain.size();
    } else {
        writePlainSlice(cursor);
    }
}

void FeedRichText::writePlainSlice(QTextCursor& cursor)
{
    const qsizetype stop = std::min(m_plain.size(), m_built + sliceChars);
    qsizetype end = stop;
    bool cut = false;
    if (stop < m_plain.size()) {
        // At a line end, where a new block changes nothing on screen; else within the long line.
        const QStringView slice = QStringView(m_plain).sliced(m_built, stop - m_built);
        const qsizetype feed = slice.lastIndexOf(u'\n');
        if (feed >= 0) {
            end = m_built + feed + 1;
        } else {
            cut = true;
            const qsizetype space = slice.lastIndexOf(u' ');
            if (space >= 0)
                end = m_built + space + 1;
            else if (end - 1 > m_built && m_plain[end - 1].isHighSurrogate())
                --end;
        }
    }
    if (m_plainCut)
        cursor.insertBlock();
    cursor.insertText(breakLongRuns(m_plain.mid(m_built, end - m_built)), plainFormat());
    m_built = end;
    m_plainCut = cut;
    ++m_slices;
}

void FeedRichText::setMarkdown(const QString& text, bool streaming)
{
    // A finished text shown already is not built again.
    if (!streaming && !m_streamed && m_markdown && text == m_source)
        return;
    // Only a streamed text that grew at its end is applied in place; the part before the open
    // tail is trusted to be unchanged, so that a delta costs the tail and not the whole text.
    // A huge streamed text also stays in place when it finishes: a whole build would start it
    // again from its first slice.
    const bool grows = m_markdown && (streaming || (m_streamed && text.size() > wholeLimit))
        && text.size() >= m_source.size()
        && QStringView(text).sliced(m_stableEnd, m_source.size() - m_stableEnd)
               == QStringView(m_source).sliced(m_stableEnd);
    if (!grows) {
        rebuild(text, streaming);
        return;
    }
    m_streamed = streaming;
    if (text.size() == m_source.size())
        return;
    // Only the new part is copied: a copy sharing the streamed text would make its next delta
    // copy the whole answer before appending to it.
    m_source.append(QStringView(text).sliced(m_source.size()));
    // A part still waiting takes the new text along when grow() writes it.
    if (!m_tailWritten)
        return;
    m_lineCut = streaming ? finishedLines() : std::nullopt;
    QTextCursor cursor(&m_document);
    // One edit block: the layout runs once for the whole change, not once per inserted run.
    cursor.beginEditBlock();
    const bool keep = keepsOpenBlock();
    const int removeFrom = tailStart();
    m_changedFrom = removeFrom;
    cursor.setPosition(removeFrom);
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    m_fresh = m_tailFresh;
    m_reused = keep;
    while (!m_code.isEmpty() && m_code.last().position >= removeFrom)
        m_code.removeLast();
    while (!m_tables.isEmpty() && m_tables.last().first >= removeFrom)
        m_tables.removeLast();
    writeTail(cursor, streaming);
    // Nothing was written into the kept block: it goes, as if the tail had been removed whole.
    if (m_reused)
        leaveReused(cursor);
    cursor.endEditBlock();
}

int FeedRichText::tailStart() const
{
    return m_tailFresh || keepsOpenBlock() ? m_tailPosition : m_tailPosition - 1;
}

bool FeedRichText::keepsOpenBlock() const
{
    // The open part is rewritten from its own first block on, which stays, emptied: an edit
    // that reached back to the separator before it would lay the settled block out again too.
    // One that opens with a code box or a table starts at that separator, where the frame does.
    const int separator = m_tailPosition - 1;
    return !m_tailFresh && m_tailPosition < m_document.characterCount()
        && (m_code.isEmpty() || m_code.last().position < separator)
        && (m_tables.isEmpty() || m_tables.last().first < separator);
}

std::optional<qsizetype> FeedRichText::finishedLines() const
{
    // Only a plain paragraph that is the whole open part, laid out at least two lines deep.
    if (!m_fence.isEmpty() || m_document.textWidth() <= 0 || !m_tailWritten)
        return std::nullopt;
    const QTextBlock block = m_document.findBlock(m_tailPosition);
    if (!block.isValid() || block.position() != m_tailPosition || block.next().isValid() || !block.layout()
        || block.layout()->lineCount() < 2)
        return std::nullopt;
    const QTextLayout* layout = block.layout();
    const int start = layout->lineAt(layout->lineCount() - 1).textStart();
    const QString text = block.text();
    // Cut where a word wrapped, before a word that cannot open a list, a heading or a quote.
    if (start <= 0 || start >= text.size() || !text[start - 1].isSpace() || !text[0].isLetter()
        || !text[start].isLetter())
        return std::nullopt;
    // The lines above are the source's own characters, with nothing a later character could
    // turn into emphasis, code or a link: they look the same however the paragraph goes on.
    const QStringView prefix = QStringView(text).first(start);
    if (m_source.size() - m_stableEnd < start || QStringView(m_source).sliced(m_stableEnd, start) != prefix)
        return std::nullopt;
    static const QString markup = u"*_`~[]<>()\\&|$#!:/"_s;
    for (const QChar c : prefix)
        if (markup.contains(c) || c == u'\n' || c == kLineSeparator || c == kBreakHere)
            return std::nullopt;
    return m_stableEnd + start;
}

void FeedRichText::leaveReused(QTextCursor& cursor)
{
    cursor.deletePreviousChar();
    m_reused = false;
    m_changedFrom = std::min(m_changedFrom, cursor.position());
}

void FeedRichText::markTail(const QTextCursor& cursor, qsizetype sourceOffset)
{
    m_stableEnd = sourceOffset;
    // A kept block that nothing was written into yet is where the open part begins.
    m_tailPosition = m_fresh || m_reused ? cursor.position() : cursor.position() + 1;
    m_tailFresh = m_fresh;
}

void FeedRichText::writeSlice(QTextCursor& cursor, qsizetype limit)
{
    const Cut cut = markdownCut(m_source, m_stableEnd, limit, m_fence);
    const QString part = breakLongRuns(m_source.mid(m_stableEnd, cut.end - m_stableEnd));
    appendBlocks(cursor, MarkdownBlock::parse(m_fence.isEmpty() ? part : m_fence + u'\n' + part));
    if (cut.inside && !m_fresh) {
        // The next slice goes on where this one stopped, without a paragraph's spacing between.
        QTextBlockFormat format = cursor.blockFormat();
        format.setBottomMargin(0);
        cursor.setBlockFormat(format);
    }
    markTail(cursor, cut.end);
    m_fence = cut.fence;
    ++m_slices;
}

void FeedRichText::writeTail(QTextCursor& cursor, bool streaming)
{
    if (m_source.size() - m_stableEnd > wholeLimit) {
        m_tailWritten = false;
        return;
    }
    if (streaming) {
        const qsizetype boundary = lastSettledBoundary(m_source, m_stableEnd, !m_fence.isEmpty());
        if (boundary > m_stableEnd) {
            const QString part = breakLongRuns(m_source.mid(m_stableEnd, boundary - m_stableEnd));
            appendBlocks(cursor, MarkdownBlock::parse(m_fence.isEmpty() ? part : m_fence + u'\n' + part));
            markTail(cursor, boundary);
            m_fence.clear();
        } else if (m_lineCut && *m_lineCut > m_stableEnd) {
            // The open paragraph's lines above its last are final: they settle as a block that
            // the next one continues without a gap, so that a delta lays out its last line only.
            appendBlocks(cursor, MarkdownBlock::parse(m_source.mid(m_stableEnd, *m_lineCut - m_stableEnd)));
            QTextBlockFormat format = cursor.blockFormat();
            format.setBottomMargin(0);
            format.setProperty(kContinued, true);
            cursor.setBlockFormat(format);
            markTail(cursor, *m_lineCut);
            ++m_lineSplits;
        }
        m_lineCut.reset();
        // A long paragraph or list with no blank line is settled up to a line end, so that a
        // delta parses and lays out its last lines, not all of it.
        if (m_source.size() - m_stableEnd > openLimit)
            writeSlice(cursor, m_source.size() - m_stableEnd - openLimit / 8);
    }
    const QString part = breakLongRuns(m_source.mid(m_stableEnd));
    appendBlocks(cursor, MarkdownBlock::parse(m_fence.isEmpty() ? part : m_fence + u'\n' + part));
    m_tailWritten = true;
    // The open part is drawn again every frame while it streams: its blocks keep their shaped
    // glyphs instead of shaping them again for each paint.
    if (streaming)
        for (QTextBlock block = m_document.findBlock(tailStart()); block.isValid(); block = block.next())
            block.layout()->setCacheEnabled(true);
}

void FeedRichText::rebuild(const QString& text, bool streaming)
{
    ++m_rebuilds;
    m_changedFrom = 0;
    m_markdown = true;
    m_streamed = streaming;
    m_source = text;
    m_code.clear();
    m_tables.clear();
    m_document.clear();
    m_fresh = true;
    m_reused = false;
    m_fence.clear();
    m_lineSplits = 0;
    m_lineCut.reset();
    m_slices = 0;
    m_tailWritten = true;
    QTextCursor cursor(&m_document);
    cursor.beginEditBlock();
    m_stableEnd = 0;
    m_tailPosition = 0;
    m_tailFresh = true;
    if (!streaming && text.size() <= wholeLimit) {
        appendBlocks(cursor, MarkdownBlock::parseCached(breakLongRuns(text)));
        markTail(cursor, text.size());
    } else {
        if (text.size() > wholeLimit)
            writeSlice(cursor, sliceChars);
        writeTail(cursor, streaming);
    }
    cursor.endEditBlock();
}

bool FeedRichText::grow(const QDeadlineTimer& deadline)
{
    bool wrote = false;
    while (pending() && (!wrote || !deadline.hasExpired())) {
        QTextCursor cursor(&m_document);
        cursor.movePosition(QTextCursor::End);
        m_changedFrom = std::min(m_changedFrom, cursor.position());
        cursor.beginEditBlock();
        if (!m_markdown)
            writePlainSlice(cursor);
        else if (m_source.size() - m_stableEnd > sliceChars)
            writeSlice(cursor, sliceChars);
        else
            writeTail(cursor, m_streamed);
        cursor.endEditBlock();
        wrote = true;
        // Laid out here, slice by slice, so that the deadline covers the layout too.
        if (m_document.textWidth() > 0)
            m_document.documentLayout()->documentSize();
    }
    return wrote;
}

void FeedRichText::startBlock(QTextCursor& cursor, const QTextBlockFormat& format)
{
    if (m_reused) {
        // The kept first block of the open part takes the format a new block would have.
        cursor.setBlockFormat(format);
        m_reused = false;
    } else if (m_fresh) {
        cursor.setBlockFormat(format);
        m_fresh = false;
    } else {
        cursor.insertBlock(format);
    }
}

void FeedRichText::appendBlocks(QTextCursor& cursor, const QList<MarkdownBlock>& blocks)
{
    const qreal spacing = RichText::blockSpacing(m_style.document);
    const Tokens& tokens = m_style.tokens;
    for (const MarkdownBlock& block : blocks) {
        switch (block.kind) {
        case MarkdownBlock::Kind::code: {
            // A frame goes after the block before it, not into an empty block of its own.
            if (m_reused)
                leaveReused(cursor);
            // The box itself (faint fill, rounded border) is drawn by the row, since its lines
            // scroll sideways inside it; 10 of the 12 points of side padding come from here.
            QTextFrameFormat frame;
            frame.setPadding(10);
            frame.setBottomMargin(spacing);
            if (m_fresh && m_document.isEmpty()) {
                // A frame cannot open the root frame; an empty block of no height comes first.
                QTextBlockFormat empty;
                empty.setLineHeight(0, QTextBlockFormat::FixedHeight);
                cursor.setBlockFormat(empty);
            }
            const int position = cursor.position();
            QTextFrame* inserted = cursor.insertFrame(frame);
            // Lines do not wrap; room for the copy button beside the first line.
            QTextBlockFormat inner;
            inner.setNonBreakableLines(true);
            inner.setLeftMargin(2);
            inner.setRightMargin(2 + 80);
            cursor.setBlockFormat(inner);
            if (block.language) {
                QTextCharFormat label;
                label.setFont(Theme::font(Theme::caption2Size, QFont::Medium));
                label.setForeground(tokens.tertiary);
                cursor.insertText(*block.language, label);
                QTextBlockFormat codeFormat = inner;
                codeFormat.setTopMargin(6);
                cursor.insertBlock(codeFormat);
            }
            QTextCharFormat code;
            code.setFont(Theme::monospace(12.5));
            code.setForeground(m_style.color);
            QString codeText = block.text;
            if (codeText.endsWith(u'\n'))
                codeText.chop(1);
            cursor.insertText(keptInParagraph(codeText), code);
            m_code.append({position, inserted, block.text});
            cursor.setPosition(inserted->lastPosition() + 1);
            m_fresh = true;
            break;
        }
        case MarkdownBlock::Kind::table: {
            if (block.header.isEmpty())
                break;
            if (m_reused)
                leaveReused(cursor);
            // No outer border: the row clips the table to a rounded box and draws its border.
            QTextTableFormat table;
            table.setWidth(QTextLength(QTextLength::PercentageLength, 100));
            table.setBorder(0);
            table.setBorderCollapse(true);
            table.setCellSpacing(0);
            table.setCellPadding(0);
            table.setBottomMargin(spacing);
            table.setHeaderRowCount(1);
            if (m_fresh && m_document.isEmpty()) {
                QTextBlockFormat empty;
                empty.setLineHeight(0, QTextBlockFormat::FixedHeight);
                cursor.setBlockFormat(empty);
            }
            const int tablePosition = cursor.position();
            const int columns = int(block.header.size());
            QTextTable* inserted = cursor.insertTable(int(block.rows.size()) + 1, columns, table);
            for (int r = 0; r <= block.rows.size(); ++r) {
                const QFont font = Theme::font(Theme::calloutSize, r == 0 ? QFont::DemiBold : QFont::Normal);
                for (int c = 0; c < columns; ++c) {
                    QTextTableCell cell = inserted->cellAt(r, c);
                    QTextTableCellFormat cellFormat;
                    cellFormat.setLeftPadding(kCellPadding.width());
                    cellFormat.setRightPadding(kCellPadding.width());
                    cellFormat.setTopPadding(kCellPadding.height());
                    cellFormat.setBottomPadding(kCellPadding.height());
                    if (r == 0) {
                        cellFormat.setBackground(tokens.faint);
                    } else {
                        // A divider above each body row.
                        cellFormat.setTopBorder(1);
                        cellFormat.setTopBorderBrush(tokens.line);
                        cellFormat.setTopBorderStyle(QTextFrameFormat::BorderStyle_Solid);
                    }
                    cell.setFormat(cellFormat);
                    QTextCursor cellCursor = cell.firstCursorPosition();
                    const QString& entry = r == 0 ? block.header[c] : block.rows[r - 1].value(c);
                    for (const auto& [text, format] : RichText::inlineRuns(entry, font, m_style.color, {}, m_style))
                        cellCursor.insertText(text, format);
                }
            }
            m_tables.append({tablePosition, inserted});
            cursor.setPosition(inserted->lastPosition() + 1);
            m_fresh = true;
            break;
        }
        case MarkdownBlock::Kind::rule: {
            QTextBlockFormat rule;
            rule.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth,
                             QTextLength(QTextLength::PercentageLength, 100));
            rule.setTopMargin(2);
            rule.setBottomMargin(2);
            rule.setForeground(tokens.line);
            startBlock(cursor, rule);
            break;
        }
        default:
            for (const RichText::Paragraph& paragraph : RichText::paragraphs(block, m_style, 0)) {
                startBlock(cursor, paragraph.format);
                for (const auto& [text, format] : paragraph.pieces)
                    cursor.insertText(text, format);
            }
            break;
        }
    }
}

qreal FeedRichText::layout(qreal width)
{
    if (!qFuzzyCompare(m_document.textWidth(), width)) {
        // Laying a text of many slices out again at once would cost what slicing saved.
        // Lines settled at one width would wrap short at another.
        if (m_markdown && m_lineSplits > 0 && m_document.textWidth() > 0) {
            rebuild(m_source, m_streamed);
        } else if (m_slices > 1 && (m_markdown ? m_source : m_plain).size() > wholeLimit
                   && m_document.textWidth() > 0) {
            if (m_markdown)
                rebuild(m_source, m_streamed);
            else
                rebuildPlain();
        }
        m_document.setTextWidth(width);
    }
    if (m_document.isEmpty())
        return 0;
    qreal height = m_document.documentLayout()->documentSize().height();
    // The last block's spacing after is not part of the text: measured heights end at its last line.
    const QTextBlock last = m_document.lastBlock();
    if (last.isValid())
        height -= last.blockFormat().bottomMargin();
    return std::max<qreal>(0, std::ceil(height));
}

QList<FeedRichText::Box> FeedRichText::boxes() const
{
    QList<Box> boxes;
    if (m_code.isEmpty() && m_tables.isEmpty())
        return boxes;
    QAbstractTextDocumentLayout* layout = m_document.documentLayout();
    const qreal width = m_document.textWidth();
    const auto box = [&](QTextFrame* frame, bool code, int index) {
        // The frame's rectangle holds its bottom margin, and a table's starts at its first
        // cell's text, inside the cell's padding.
        QRectF rect = layout->frameBoundingRect(frame);
        rect.setHeight(rect.height() - frame->frameFormat().bottomMargin());
        if (!code)
            rect.translate(-kCellPadding.width(), -kCellPadding.height());
        const qreal room = width > 0 ? std::max<qreal>(0, width - rect.left()) : rect.width();
        return Box{QRectF(rect.left(), rect.top(), std::min(rect.width(), room), rect.height()), rect.width(), code,
                   index};
    };
    qsizetype table = 0;
    for (qsizetype code = 0; code <= m_code.size(); ++code) {
        const int before = code < m_code.size() ? m_code[code].position : std::numeric_limits<int>::max();
        for (; table < m_tables.size() && m_tables[table].first < before; ++table)
            boxes.append(box(m_tables[table].second, false, int(table)));
        if (code < m_code.size())
            boxes.append(box(m_code[code].frame, true, int(code)));
    }
    return boxes;
}

QList<FeedRichText::Line> FeedRichText::linesFrom(int position) const
{
    QList<Line> lines;
    QAbstractTextDocumentLayout* layout = m_document.documentLayout();
    for (QTextBlock block = m_document.findBlock(std::max(0, position)); block.isValid(); block = block.next()) {
        const QTextLayout* text = block.layout();
        if (!text)
            continue;
        const qreal top = layout->blockBoundingRect(block).top();
        for (int i = 0; i < text->lineCount(); ++i) {
            const QTextLine line = text->lineAt(i);
            lines.append({block.position() + line.textStart(), line.textLength(), top + line.y()});
        }
    }
    return lines;
}

qreal FeedRichText::naturalWidth()
{
    m_document.setTextWidth(-1);
    return std::ceil(m_document.idealWidth()) + 1;
}

QString FeedRichText::plainText(const QTextDocument& document, int from, int to)
{
    if (to <= from)
        return QString();
    QTextCursor cursor(const_cast<QTextDocument*>(&document));
    const auto piece = [&cursor](int start, int end) {
        cursor.setPosition(start);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        return cursor.selection().toPlainText();
    };
    // A paragraph settled line by line while it streamed reads as one paragraph.
    QString text;
    int start = from;
    for (QTextBlock block = document.findBlock(from); block.isValid() && block.position() < to; block = block.next()) {
        const int separator = block.position() + block.length() - 1;
        if (!block.blockFormat().boolProperty(kContinued) || separator < start || separator >= to)
            continue;
        text += piece(start, separator);
        if (!text.isEmpty() && !text.back().isSpace())
            text += u' ';
        start = separator + 1;
    }
    text += piece(start, to);
    text.replace(kLineSeparator, u'\n');
    text.remove(kBreakHere);
    return text;
}

} // namespace zuvex
