/*
 * Turns parsed Markdown or plain text into formatted paragraphs and writes them into a
 * QTextDocument. RichText::attributed resets the document and takes one of two paths: plain text
 * goes straight in, while each Markdown block passes through paragraphs, which picks margins,
 * fonts and colours by block kind and calls itself for quotes. inlineRuns splits inline text into
 * pieces with a character format, and join writes the collected paragraphs as text blocks. The
 * indent travels down the calls as a number, so nested content adds its own to that of its parent.
 */
#include "App/Kit/RichText.h"

#include "App/Kit/Inline.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

const QChar kLineSeparator(0x2028);

// QTextCursor::insertText starts a new block at a newline, which would repeat the margins and
// first-line indent in mid-paragraph. U+2028 breaks the line but stays in the same block.
QString withLineSeparators(QString text)
{
    text.replace(u'\n', kLineSeparator);
    return text;
}

QTextBlockFormat blockFormat(double after, double before, double lineSpacing, double firstIndent, double headIndent)
{
    QTextBlockFormat f;
    f.setBottomMargin(after);
    f.setTopMargin(before);
    // The value is extra space between lines on top of the font's own height, so 0 leaves the
    // format untouched.
    if (lineSpacing > 0)
        f.setLineHeight(lineSpacing, QTextBlockFormat::LineDistanceHeight);
    f.setLeftMargin(headIndent);
    // Qt adds the text indent to the left margin for the first line only, so the difference puts
    // that line at firstIndent and wrapped lines at headIndent. With 18 and 40.1 it is -22.1, a
    // hanging indent.
    f.setTextIndent(firstIndent - headIndent);
    return f;
}

QTextCharFormat charFormat(const QFont& font, QColor color)
{
    QTextCharFormat f;
    f.setFont(font, QTextCharFormat::FontPropertiesAll);
    f.setForeground(color);
    return f;
}

} // namespace

// For a list item the result starts with the marker and its tab, since they are its first piece;
// breaks inside a paragraph appear as U+2028.
QString RichText::Paragraph::text() const
{
    QString all;
    for (const auto& [text, format] : pieces)
        all += text;
    return all;
}

bool RichText::isOpenableLink(const QString& target)
{
    const QUrl url(target, QUrl::StrictMode);
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == u"mailto")
        return !url.path().isEmpty();
    return (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

bool RichText::isWebLink(const QString& target)
{
    if (!isOpenableLink(target))
        return false;
    // What passed the first test is http, https or mailto, so this only has to sort out mailto.
    const QString scheme = QUrl(target, QUrl::StrictMode).scheme().toLower();
    return scheme == u"http" || scheme == u"https";
}

// Makes one piece per run, in text order. Each run starts from a fresh copy of `base` and `font`,
// so no run's look leaks into the next.
QList<std::pair<QString, QTextCharFormat>> RichText::inlineRuns(const QString& text, const QFont& font, QColor color,
                                                               const QTextCharFormat& base, const Style& style)
{
    const StyledText styled = Inline::styled(text);
    QList<std::pair<QString, QTextCharFormat>> result;
    result.reserve(styled.runs.size());
    for (const StyledText::Run& run : styled.runs) {
        QTextCharFormat f = base;
        f.setForeground(color);
        QFont runFont = font;
        // Dividing by 0.75 turns the point size back into the unit that Theme::monospace is given
        // for code blocks: 9.75 becomes 13, and taking off 0.5 gives 12.5.
        if (run.code) {
            // Code discards bold and italic.
            runFont = Theme::monospace(font.pointSizeF() / 0.75 - 0.5);
            f.setBackground(withOpacity(style.tokens.primary, 0.09));
        } else {
            if (run.strong)
                runFont.setWeight(QFont::Bold);
            if (run.emphasis)
                runFont.setItalic(true);
        }
        if (run.strikethrough)
            runFont.setStrikeOut(true);
        // A link that fails the test keeps its text and ordinary colour and gets no anchor. The
        // link colour must come after the text colour set above, which it replaces.
        if (run.link && (style.webLinksOnly ? isWebLink(*run.link) : isOpenableLink(*run.link))) {
            f.setAnchor(true);
            f.setAnchorHref(*run.link);
            f.setForeground(style.tokens.link);
            runFont.setUnderline(true);
        }
        f.setFont(runFont, QTextCharFormat::FontPropertiesAll);
        if (runFont.strikeOut())
            f.setFontStrikeOut(true);
        result.append({withLineSeparators(styled.text.sliced(run.start, run.length)), f});
    }
    return result;
}

// An item without a checkbox gets a filled bullet at depth 0 and a hollow one deeper down; a
// checkbox looks the same at every depth.
std::pair<QString, QColor> RichText::marker(int depth, std::optional<bool> checked, const Style& style)
{
    if (!checked)
        return {depth == 0 ? u"\u2022"_s : u"\u25E6"_s, style.tokens.tertiary};
    if (!*checked)
        return {u"\u2610"_s, style.tokens.secondary};
    return {u"\u2611"_s, style.tokens.accentInk};
}

namespace {

// Shared by both list kinds: with a `start` the items are numbered from it, without one marker
// picks the glyph. Starting at 3, the second item reads "4.".
QList<RichText::Paragraph> listItems(const QList<MarkdownBlock::ListItem>& items, std::optional<qint64> start,
                                     const RichText::Style& style, double indent)
{
    const QFont base = Theme::font(style.size);
    const double S = RichText::blockSpacing(style.document);
    QList<RichText::Paragraph> result;
    result.reserve(items.size());
    for (qsizetype i = 0; i < items.size(); ++i) {
        const MarkdownBlock::ListItem& item = items[i];
        QString glyph;
        QColor markerColor;
        if (start) {
            glyph = QString::number(*start + i) + u'.';
            markerColor = style.tokens.tertiary;
        } else {
            std::tie(glyph, markerColor) = RichText::marker(item.depth, item.checked, style);
        }
        RichText::Paragraph p;
        p.pieces.append({glyph + u'\t', charFormat(base, markerColor)});
        // A ticked item is struck through and dimmed in numbered lists too, though its checkbox
        // glyph shows only in bullet lists.
        const bool ticked = item.checked.value_or(false);
        QTextCharFormat extra;
        if (ticked)
            extra.setFontStrikeOut(true);
        QFont textFont = base;
        textFont.setStrikeOut(ticked);
        for (auto& piece : RichText::inlineRuns(item.text, textFont, ticked ? style.tokens.secondary : style.color, extra, style))
            p.pieces.append(std::move(piece));
        // F is where the marker starts and H where the text starts and wraps to. At size 13, depth
        // 1 and indent 14, F is 18 + 14 = 32 and H is 32 + 22.1 = 54.1, so the tab stands at 22.1.
        const double F = 18.0 * item.depth + indent;
        const double H = F + 1.7 * style.size;
        const bool last = i == items.size() - 1;
        // Items sit closer together than blocks do; only the last takes the full block spacing to
        // set the list off from what follows.
        p.format = blockFormat(last ? S : (style.document ? 6 : 4), 0, 0, F, H);
        if (1.7 * style.size > 0)
            // Qt counts tab positions from where the first line starts, F.
            p.format.setTabPositions({QTextOption::Tab(H - F, QTextOption::LeftTab)});
        result.append(std::move(p));
    }
    return result;
}

} // namespace

QList<RichText::Paragraph> RichText::bulletItems(const QList<MarkdownBlock::ListItem>& items, const Style& style,
                                                 double indent)
{
    return listItems(items, std::nullopt, style, indent);
}

QList<RichText::Paragraph> RichText::numberedItems(const QList<MarkdownBlock::ListItem>& items, qint64 start,
                                                   const Style& style, double indent)
{
    return listItems(items, start, style, indent);
}

QList<RichText::Paragraph> RichText::paragraphs(const MarkdownBlock& block, const Style& style, double indent, int quoteDepth)
{
    const double S = blockSpacing(style.document);
    const QFont base = Theme::font(style.size);
    const auto single = [&](QList<std::pair<QString, QTextCharFormat>> pieces, QTextBlockFormat format) {
        return QList<Paragraph>{Paragraph{std::move(pieces), std::move(format)}};
    };
    switch (block.kind) {
    case MarkdownBlock::Kind::paragraph:
        return single(inlineRuns(block.text, base, style.color, {}, style),
                      blockFormat(S, 0, style.document ? 3 : 0, indent, indent));
    case MarkdownBlock::Kind::heading: {
        QFont font = base;
        QColor color = style.color;
        double before = 4;
        if (style.document) {
            static constexpr double sizes[] = {26, 20, 16.5, 14};
            // Levels are clamped before indexing the two tables of four: level 6 uses index 3, so
            // size 14 and 4 above it. Outside document style the size stays and only the weight
            // tells levels apart.
            const int index = std::clamp(block.level, 1, 4) - 1;
            font = Theme::font(sizes[index], block.level == 1 ? QFont::Bold : QFont::DemiBold);
            static constexpr double befores[] = {6, 10, 6, 4};
            before = befores[index];
            if (block.level > 3)
                color = style.tokens.secondary;
        } else {
            font.setWeight(block.level <= 2 ? QFont::Bold : QFont::DemiBold);
        }
        return single(inlineRuns(block.text, font, color, {}, style), blockFormat(S, before, 0, indent, indent));
    }
    case MarkdownBlock::Kind::bullets:
        return bulletItems(block.items, style, indent);
    case MarkdownBlock::Kind::numbered:
        return numberedItems(block.items, block.start, style, indent);
    case MarkdownBlock::Kind::quote: {
        Style inner = style;
        inner.color = style.tokens.secondary;
        // The outermost quote arrives with depth 0, so 16 nested levels are parsed and the
        // seventeenth is shown flat, which bounds the recursion below.
        if (quoteDepth >= maxQuoteDepth)
            // Deeper quotes stay as their text, markers and all.
            return single(inlineRuns(block.text, base, inner.color, {}, inner),
                          blockFormat(S, 0, 0, indent + 14, indent + 14));
        QList<Paragraph> result;
        // A quote holds Markdown of its own, so its text is parsed again and each block inside is
        // indented 14 further in the secondary colour.
        for (const MarkdownBlock& b : MarkdownBlock::parseCached(block.text))
            result += paragraphs(b, inner, indent + 14, quoteDepth + 1);
        return result;
    }
    case MarkdownBlock::Kind::code:
        return single({{withLineSeparators(block.text), charFormat(Theme::monospace(style.size - 0.5), style.color)}},
                      blockFormat(S, 0, 0, indent, indent));
    // A table becomes one paragraph with a line per row, header first. Cells skip inlineRuns, so
    // inline marks in them stay as typed.
    case MarkdownBlock::Kind::table: {
        const QString cellGap = u"  \u00B7  "_s;
        QStringList lines;
        lines.reserve(block.rows.size() + 1);
        lines.append(block.header.join(cellGap));
        for (const QStringList& row : block.rows)
            lines.append(row.join(cellGap));
        return single({{lines.join(kLineSeparator), charFormat(base, style.color)}}, blockFormat(S, 0, 0, indent, indent));
    }
    case MarkdownBlock::Kind::rule:
        return {};
    }
    return {};
}

// Expects an emptied document, as the first paragraph takes over the block at the cursor.
void RichText::join(QTextDocument& document, const QList<Paragraph>& paragraphs)
{
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    for (qsizetype i = 0; i < paragraphs.size(); ++i) {
        QTextBlockFormat format = paragraphs[i].format;
        if (i == paragraphs.size() - 1)
            format.setBottomMargin(0);
        // Even an empty document has one block. Inserting another for the first paragraph would
        // leave a blank line on top.
        if (i == 0)
            cursor.setBlockFormat(format);
        else
            cursor.insertBlock(format, paragraphs[i].pieces.isEmpty() ? QTextCharFormat() : paragraphs[i].pieces.first().second);
        for (const auto& [text, charFormat] : paragraphs[i].pieces)
            cursor.insertText(text, charFormat);
    }
    cursor.endEditBlock();
}

void RichText::attributed(QTextDocument& document, const Content& content, const Style& style)
{
    document.clear();
    document.setUndoRedoEnabled(false);
    document.setDocumentMargin(0);
    document.setDefaultFont(Theme::font(style.size));
    // Plain text keeps its newlines, so each starts a block of its own, here with zero margins.
    if (content.kind == Content::Kind::plain) {
        QString text = content.text;
        text.replace(u"\r\n"_s, u"\n"_s);
        QTextCursor cursor(&document);
        cursor.setBlockFormat(blockFormat(0, 0, 0, 0, 0));
        cursor.insertText(text, charFormat(Theme::font(style.size), style.color));
        return;
    }
    QList<Paragraph> all;
    for (const MarkdownBlock& block : content.blocks)
        all += paragraphs(block, style, 0);
    join(document, all);
}

} // namespace zuvex
