#include "App/Kit/FeedRichText.h"

#include "App/Kit/Inline.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>

#include <cmath>

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

constexpr QChar kLineSeparator(0x2028);

QString keptInParagraph(QString text)
{
    text.replace(u'\n', kLineSeparator);
    return text;
}

// Sizes are device-independent pixels; Qt's points are 1/72 inch at 96 dots per inch.
qreal points(qreal pixels)
{
    return std::max<qreal>(1, pixels * 72.0 / 96.0);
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
// the blocks before it no longer change when more text arrives. `from` is outside a fence.
qsizetype lastSettledBoundary(const QString& text, qsizetype from)
{
    qsizetype boundary = from;
    bool inFence = false;
    bool previousEmpty = false;
    qsizetype lineStart = from;
    while (lineStart < text.size()) {
        const qsizetype feed = text.indexOf(u'\n', lineStart);
        if (feed < 0)
            break; // the last line is still open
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

} // namespace

FeedRichText::FeedRichText(FeedTextStyle style) : m_style(std::move(style))
{
    m_document.setUndoRedoEnabled(false);
    m_document.setDocumentMargin(0);
    QFont font = m_style.font;
    font.setPointSizeF(points(m_style.size));
    m_style.font = font;
    m_document.setDefaultFont(font);
}

FeedRichText::~FeedRichText() = default;

void FeedRichText::setPlain(const QString& text, qreal lineSpacing)
{
    QString clean = text;
    clean.replace(u"\r\n"_s, u"\n"_s);
    QTextCursor cursor(&m_document);
    QTextCharFormat format;
    format.setFont(m_style.font);
    format.setForeground(m_style.color);
    // A text that only grew (streamed thinking) gets its new part appended.
    const bool grows = !m_markdown && !m_source.isNull() && clean.size() > m_plain.size() && clean.startsWith(m_plain)
        && m_lineSpacing == lineSpacing;
    m_markdown = false;
    m_source = text;
    m_lineSpacing = lineSpacing;
    if (grows) {
        cursor.movePosition(QTextCursor::End);
        m_changedFrom = cursor.position();
        cursor.insertText(clean.mid(m_plain.size()), format);
        m_plain = clean;
        return;
    }
    m_plain = clean;
    m_changedFrom = 0;
    m_code.clear();
    m_document.clear();
    ++m_rebuilds;
    QTextBlockFormat block;
    if (lineSpacing > 0)
        block.setLineHeight(lineSpacing, QTextBlockFormat::LineDistanceHeight);
    cursor.setBlockFormat(block);
    cursor.setBlockCharFormat(format);
    cursor.insertText(clean, format);
}

void FeedRichText::setMarkdown(const QString& text, bool streaming)
{
    // Only a streamed text that grew at its end is applied in place; the part before the open
    // tail is trusted to be unchanged, so that a delta costs the tail and not the whole text.
    const bool grows = streaming && m_markdown && text.size() >= m_source.size()
        && QStringView(text).sliced(m_stableEnd, m_source.size() - m_stableEnd)
               == QStringView(m_source).sliced(m_stableEnd);
    if (!grows) {
        rebuild(text, streaming);
        return;
    }
    if (text.size() == m_source.size())
        return;
    m_source = text;
    QTextCursor cursor(&m_document);
    // One edit block: the layout runs once for the whole change, not once per inserted run.
    cursor.beginEditBlock();
    const int removeFrom = m_tailFresh ? m_tailPosition : m_tailPosition - 1;
    m_changedFrom = removeFrom;
    cursor.setPosition(removeFrom);
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    m_fresh = m_tailFresh;
    while (!m_code.isEmpty() && m_code.last().position >= removeFrom)
        m_code.removeLast();
    const qsizetype boundary = lastSettledBoundary(text, m_stableEnd);
    if (boundary > m_stableEnd) {
        appendBlocks(cursor, MarkdownBlock::parse(text.mid(m_stableEnd, boundary - m_stableEnd)), 0, m_style.color);
        markTail(cursor, boundary);
    }
    appendBlocks(cursor, MarkdownBlock::parse(text.mid(m_stableEnd)), 0, m_style.color);
    cursor.endEditBlock();
}

void FeedRichText::markTail(const QTextCursor& cursor, qsizetype sourceOffset)
{
    m_stableEnd = sourceOffset;
    m_tailPosition = m_fresh ? cursor.position() : cursor.position() + 1;
    m_tailFresh = m_fresh;
}

void FeedRichText::rebuild(const QString& text, bool streaming)
{
    ++m_rebuilds;
    m_changedFrom = 0;
    m_markdown = true;
    m_source = text;
    m_code.clear();
    m_document.clear();
    m_fresh = true;
    QTextCursor cursor(&m_document);
    cursor.beginEditBlock();
    m_stableEnd = 0;
    m_tailPosition = 0;
    m_tailFresh = true;
    if (!streaming) {
        appendBlocks(cursor, MarkdownBlock::parseCached(text), 0, m_style.color);
        markTail(cursor, text.size());
        cursor.endEditBlock();
        return;
    }
    const qsizetype boundary = lastSettledBoundary(text, 0);
    if (boundary > 0) {
        appendBlocks(cursor, MarkdownBlock::parse(text.left(boundary)), 0, m_style.color);
        markTail(cursor, boundary);
    }
    appendBlocks(cursor, MarkdownBlock::parse(text.mid(boundary)), 0, m_style.color);
    cursor.endEditBlock();
}

void FeedRichText::startBlock(QTextCursor& cursor, const QTextBlockFormat& format)
{
    if (m_fresh) {
        cursor.setBlockFormat(format);
        m_fresh = false;
    } else {
        cursor.insertBlock(format);
    }
}

void FeedRichText::appendInline(QTextCursor& cursor, const QString& text, const QTextCharFormat& base,
                                const QColor& color)
{
    const StyledText styled = Inline::styled(text);
    for (const StyledText::Run& run : styled.runs) {
        QTextCharFormat format = base;
        format.setForeground(color);
        if (run.strong)
            format.setFontWeight(QFont::Bold);
        if (run.emphasis)
            format.setFontItalic(true);
        if (run.code) {
            QFont mono = m_style.mono;
            mono.setPointSizeF(std::max<qreal>(1, base.font().pointSizeF() - points(0.5)));
            format.setFont(mono);
            format.setBackground(m_style.codeBackground);
        }
        if (run.strikethrough)
            format.setFontStrikeOut(true);
        if (run.link) {
            format.setAnchor(true);
            format.setAnchorHref(*run.link);
            format.setForeground(m_style.link);
            format.setFontUnderline(true);
        }
        cursor.insertText(keptInParagraph(styled.text.mid(run.start, run.length)), format);
    }
}

void FeedRichText::appendBlocks(QTextCursor& cursor, const QList<MarkdownBlock>& blocks, qreal indent,
                                const QColor& color)
{
    const qreal spacing = m_style.document ? 12 : 8;
    const qreal size = m_style.size;
    QTextCharFormat base;
    base.setFont(m_style.font);
    for (const MarkdownBlock& block : blocks) {
        QTextBlockFormat format;
        format.setBottomMargin(spacing);
        format.setLeftMargin(indent);
        switch (block.kind) {
        case MarkdownBlock::Kind::paragraph:
            if (m_style.document)
                format.setLineHeight(3, QTextBlockFormat::LineDistanceHeight);
            startBlock(cursor, format);
            appendInline(cursor, block.text, base, color);
            break;
        case MarkdownBlock::Kind::heading: {
            QTextCharFormat heading = base;
            QColor headingColor = color;
            if (m_style.document) {
                static constexpr qreal sizes[] = {26, 20, 16.5, 14};
                static constexpr qreal before[] = {6, 10, 6, 4};
                const int level = std::clamp(block.level, 1, 4) - 1;
                QFont font = m_style.font;
                font.setPointSizeF(points(sizes[level]));
                font.setWeight(level == 0 ? QFont::Bold : QFont::DemiBold);
                heading.setFont(font);
                format.setTopMargin(before[level]);
                if (level == 3)
                    headingColor = m_style.secondary;
            } else {
                heading.setFontWeight(block.level <= 2 ? QFont::Bold : QFont::DemiBold);
                format.setTopMargin(4);
            }
            startBlock(cursor, format);
            appendInline(cursor, block.text, heading, headingColor);
            break;
        }
        case MarkdownBlock::Kind::bullets:
        case MarkdownBlock::Kind::numbered: {
            const bool numbered = block.kind == MarkdownBlock::Kind::numbered;
            for (qsizetype i = 0; i < block.items.size(); ++i) {
                const MarkdownBlock::ListItem& item = block.items[i];
                const qreal first = 18 * item.depth + indent;
                const qreal head = first + 1.7 * size;
                QTextBlockFormat itemFormat;
                itemFormat.setLeftMargin(head);
                itemFormat.setTextIndent(first - head);
                itemFormat.setBottomMargin(i == block.items.size() - 1 ? spacing : (m_style.document ? 6 : 4));
                if (head - first > 0)
                    itemFormat.setTabPositions({QTextOption::Tab(head - first, QTextOption::LeftTab)});
                startBlock(cursor, itemFormat);
                QString marker;
                QColor markerColor = m_style.tertiary;
                if (numbered) {
                    marker = QString::number(block.start + i) + u'.';
                } else if (!item.checked) {
                    marker = item.depth == 0 ? u"•"_s : u"◦"_s;
                } else if (!*item.checked) {
                    marker = u"☐"_s;
                    markerColor = m_style.secondary;
                } else {
                    marker = u"☑"_s;
                    markerColor = m_style.accentInk;
                }
                QTextCharFormat markerFormat = base;
                markerFormat.setForeground(markerColor);
                cursor.insertText(marker + u'\t', markerFormat);
                const bool ticked = item.checked.value_or(false);
                QTextCharFormat textFormat = base;
                if (ticked)
                    textFormat.setFontStrikeOut(true);
                appendInline(cursor, item.text, textFormat, ticked ? m_style.secondary : color);
            }
            break;
        }
        case MarkdownBlock::Kind::quote:
            appendBlocks(cursor, MarkdownBlock::parseCached(block.text), indent + 14, m_style.secondary);
            break;
        case MarkdownBlock::Kind::code: {
            QTextFrameFormat frame;
            frame.setBackground(m_style.faint);
            frame.setBorder(1);
            frame.setBorderBrush(m_style.line);
            frame.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
            frame.setPadding(10);
            frame.setLeftMargin(indent);
            frame.setBottomMargin(spacing);
            // Room for the copy button at the top right.
            frame.setRightMargin(0);
            if (m_fresh && cursor.position() == 0 && m_document.isEmpty()) {
                // A frame cannot be the first thing of the root frame without an empty block
                // before it; an empty zero-height block is fine.
                QTextBlockFormat empty;
                empty.setLineHeight(0, QTextBlockFormat::FixedHeight);
                cursor.setBlockFormat(empty);
            }
            const int position = cursor.position();
            QTextFrame* inserted = cursor.insertFrame(frame);
            QTextBlockFormat inner;
            inner.setRightMargin(80);
            cursor.setBlockFormat(inner);
            if (block.language) {
                QTextCharFormat label = base;
                QFont font = m_style.font;
                font.setPointSizeF(points(10));
                font.setWeight(QFont::Medium);
                label.setFont(font);
                label.setForeground(m_style.tertiary);
                cursor.insertText(*block.language, label);
                QTextBlockFormat codeFormat = inner;
                codeFormat.setTopMargin(6);
                cursor.insertBlock(codeFormat);
            }
            QTextCharFormat code;
            QFont mono = m_style.mono;
            mono.setPointSizeF(points(12.5));
            code.setFont(mono);
            code.setForeground(color);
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
            QTextTableFormat table;
            table.setWidth(QTextLength(QTextLength::PercentageLength, 100));
            table.setBorder(1);
            table.setBorderBrush(m_style.line);
            table.setBorderCollapse(true);
            table.setCellSpacing(0);
            table.setCellPadding(0);
            table.setBottomMargin(spacing);
            table.setLeftMargin(indent);
            table.setHeaderRowCount(1);
            if (m_fresh && m_document.isEmpty()) {
                QTextBlockFormat empty;
                empty.setLineHeight(0, QTextBlockFormat::FixedHeight);
                cursor.setBlockFormat(empty);
            }
            const int columns = int(block.header.size());
            QTextTable* inserted = cursor.insertTable(int(block.rows.size()) + 1, columns, table);
            QFont calloutFont = m_style.font;
            calloutFont.setPointSizeF(points(12));
            for (int r = 0; r <= block.rows.size(); ++r) {
                for (int c = 0; c < columns; ++c) {
                    QTextTableCell cell = inserted->cellAt(r, c);
                    QTextTableCellFormat cellFormat;
                    cellFormat.setLeftPadding(12);
                    cellFormat.setRightPadding(12);
                    cellFormat.setTopPadding(7);
                    cellFormat.setBottomPadding(7);
                    if (r == 0)
                        cellFormat.setBackground(m_style.faint);
                    cell.setFormat(cellFormat);
                    QTextCursor cellCursor = cell.firstCursorPosition();
                    QTextCharFormat cellText = base;
                    QFont font = calloutFont;
                    if (r == 0)
                        font.setWeight(QFont::DemiBold);
                    cellText.setFont(font);
                    const QString& entry = r == 0 ? block.header[c] : block.rows[r - 1].value(c);
                    appendInline(cellCursor, entry, cellText, color);
                }
            }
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
            rule.setLeftMargin(indent);
            rule.setForeground(m_style.line);
            startBlock(cursor, rule);
            break;
        }
        }
    }
}

qreal FeedRichText::layout(qreal width)
{
    if (!qFuzzyCompare(m_document.textWidth(), width))
        m_document.setTextWidth(width);
    qreal height = m_document.documentLayout()->documentSize().height();
    const QTextBlock last = m_document.lastBlock();
    if (last.isValid())
        height -= last.blockFormat().bottomMargin();
    if (m_document.isEmpty())
        return 0;
    return std::max<qreal>(0, std::ceil(height));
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
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    QString text = cursor.selection().toPlainText();
    text.replace(kLineSeparator, u'\n');
    return text;
}

} // namespace zuvex
