/*
 * Draws the rows of a chat feed: user bubbles, assistant and error messages, thinking, tool calls,
 * sub-agent cards and result lines. FeedRowPainters::make picks a painter by the row's look;
 * refresh feeds new content to an existing message or thinking painter, and estimate guesses a
 * height without building one. A painter's layout(width) stores the rectangles and offsets that
 * paint, textOrigin and the hit tests read, so it has to run first, and again after the content or
 * width changes. Parts of a row that can be clicked or scrolled are numbered from 1. The painters
 * hold a shared constant FeedLook.
 */
#include "App/Session/FeedRowPainters.h"

#include "App/Kit/PulseDot.h"
#include "App/Kit/Symbols.h"
#include "App/Session/AgentText.h"
#include "App/Session/FeedRowText.h"

#include <QAbstractTextDocumentLayout>
#include <QDateTime>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QStaticText>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFrame>

#include <cmath>

using namespace Qt::StringLiterals;

namespace zuvex {

namespace FeedPaint {

// Scales the alpha the colour already has instead of replacing it: 0.5 faded by 0.6 gives 0.3.
QColor faded(QColor color, double opacity)
{
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

RichText::Style textStyle(const FeedLook& look, qreal size, const QColor& color)
{
    return RichText::Style{size, false, color, look.tokens};
}

// Paints a document with its top left at `origin`, limited to the exposed area. `index` picks the
// text's selection range in `state`. Insets are boxes in document coordinates whose content may be
// shifted sideways; without them one pass is enough, with them the rest of the text is drawn first
// and the visible boxes after it. A negative `width` leaves the right edge to the document's own
// size.
void paintDocument(QPainter& painter, const QTextDocument* document, QPointF origin, const FeedPaintState& state,
                   int index, const QColor& color, const QList<Inset>& insets, qreal width)
{
    painter.save();
    painter.translate(origin);
    QAbstractTextDocumentLayout::PaintContext context;
    // Four points of slack leave room for glyphs that reach past their line box. With a `width`,
    // the right edge is set from it, since unwrapped lines can make the document wider than the
    // row.
    QRectF bounds(QPointF(-4, -4), document->size() + QSizeF(8, 8));
    if (width >= 0)
        bounds.setRight(width + 4);
    const QRectF visible = state.exposed.translated(-origin) & bounds;
    context.clip = visible;
    context.palette.setColor(QPalette::Text, color);
    // A range is a pair of character positions; one that is missing or empty (first not below
    // second) draws no selection. The cursor needs a non-const document but is used just to mark
    // the range, not to edit.
    if (index < state.selected.size() && state.selected[index].first < state.selected[index].second) {
        QAbstractTextDocumentLayout::Selection selection;
        selection.cursor = QTextCursor(const_cast<QTextDocument*>(document));
        selection.cursor.setPosition(state.selected[index].first);
        selection.cursor.setPosition(state.selected[index].second, QTextCursor::KeepAnchor);
        selection.format.setBackground(state.highlight);
        selection.format.setForeground(state.highlightedText);
        context.selections.append(selection);
    }
    if (insets.isEmpty()) {
        painter.setClipRect(visible, Qt::IntersectClip);
        document->documentLayout()->draw(&painter, context);
        painter.restore();
        return;
    }
    // What lies in an inset, or beyond it to the right (a code line longer than its box), is
    // drawn only by the inset's own pass.
    QRegion outside(visible.toAlignedRect());
    // The cut runs from the box's left edge to the right bound, not to the box's own right edge,
    // so the tail of a long code line is not drawn beside its box. Regions hold whole pixels, and
    // toAlignedRect rounds outwards: 10.4 to 20.2 becomes 10 to 21.
    for (const Inset& inset : insets)
        outside -= QRectF(inset.box.left(), inset.box.top(), bounds.right() - inset.box.left(), inset.box.height())
                       .toAlignedRect();
    // Saved again so that the clip that leaves out the boxes is gone before they are drawn; clips
    // intersect, and the boxes would come out empty.
    painter.save();
    painter.setClipRegion(outside, Qt::IntersectClip);
    document->documentLayout()->draw(&painter, context);
    painter.restore();
    for (const Inset& inset : insets) {
        const QRectF shown = visible & inset.box;
        if (shown.isEmpty())
            continue;
        painter.save();
        QPainterPath clip;
        clip.addRoundedRect(inset.box, 8, 8);
        // The clip is set before the shift, so the rounded box stays put while the text moves
        // under it. context.clip is in the shifted coordinates: at an offset of 40, a box showing
        // 0 to 100 asks the layout for 40 to 140.
        painter.setClipPath(clip, Qt::IntersectClip);
        painter.translate(-inset.offset, 0);
        context.clip = shown.translated(inset.offset, 0);
        document->documentLayout()->draw(&painter, context);
        painter.restore();
    }
    painter.restore();
}

// Draws one line by its top left corner; QPainter wants the baseline, hence the added ascent. A
// negative `maxWidth` draws the text without eliding it, otherwise it ends in "…" when too wide.
void drawLine(QPainter& painter, const QFont& font, const QColor& color, QPointF topLeft, const QString& text,
              qreal maxWidth)
{
    const QFontMetricsF metrics(font);
    // No line of a row shows more than this; a longer text from the console is not shaped whole.
    constexpr qsizetype longest = 1024;
    const QString cut = text.size() > longest ? text.left(longest) : text;
    const QString shown = maxWidth >= 0 ? metrics.elidedText(cut, Qt::ElideRight, maxWidth) : cut;
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(QPointF(topLeft.x(), topLeft.y() + metrics.ascent()), shown);
}

QColor toneColor(const FeedLook& look, AgentTone tone)
{
    switch (tone) {
    case AgentTone::ok: return look.ok;
    case AgentTone::accent: return look.accent;
    case AgentTone::doneGrey: return faded(look.secondary, 0.6);
    case AgentTone::danger: return look.danger;
    case AgentTone::orange: return look.orange;
    case AgentTone::silent: return faded(look.secondary, 0.45);
    }
    return look.secondary;
}

} // namespace FeedPaint

namespace {

using namespace FeedPaint;

QFont tracked(QFont font, qreal spacing)
{
    font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    return font;
}

// Base of the row painters: shares ownership of the look, so it stays valid as long as the painter
// does. Derived constructors have an argument named `look` that hides the method and is moved
// from, which is why their initialisers write this->look().
class RowPainter : public FeedRowPainter
{
public:
    explicit RowPainter(std::shared_ptr<const FeedLook> look) : m_look(std::move(look)) {}

protected:
    const FeedLook& look() const { return *m_look; }
    std::shared_ptr<const FeedLook> m_look;
};

// ---- user

class BubblePainter final : public RowPainter
{
public:
    BubblePainter(const FeedRow::User& row, std::shared_ptr<const FeedLook> look)
        : RowPainter(std::move(look)), m_row(row),
          m_text(textStyle(this->look(), this->look().sizes.message(), this->look().bubbleInk()))
    {
        m_text.setPlain(row.text);
    }

    // Sizes the bubble to its text and sets it against the right edge, leaving at least 60 points
    // free on the left unless the row is under 100 wide. Padding is 13 on either side and 9 above
    // and below. In a row of 400 the text may take 400 - 60 - 26 = 314; if it needs 99.2, `used`
    // is 101 and the bubble spans 273 to 400.
    qreal layout(qreal width) override
    {
        const qreal available = std::max<qreal>(40, width - 60);
        const qreal inner = std::max<qreal>(1, available - 26);
        const qreal textHeight = m_text.layout(inner);
        const qreal used = std::min(inner, std::ceil(m_text.document()->idealWidth()) + 1);
        m_bubble = QRectF(width - used - 26, 0, used + 26, textHeight + 18);
        m_authorFont = look().monospace(11.5);
        m_authorTop = m_bubble.bottom() + 3;
        // The author line is worded here and not in paint, so a relative date stays as it is until
        // the next layout.
        m_name = FeedRowView::authorName(m_row, look().owner);
        m_rest = u" · "_s + relativeDateText(m_row.date);
        return m_authorTop + QFontMetricsF(m_authorFont).height();
    }

    void paint(QPainter& painter, const FeedPaintState& state) const override
    {
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF r = m_bubble;
        QPainterPath path;
        const qreal big = 16;
        const qreal small = 4;
        path.moveTo(r.left() + big, r.top());
        path.lineTo(r.right() - big, r.top());
        path.quadTo(r.topRight(), QPointF(r.right(), r.top() + big));
        path.lineTo(r.right(), r.bottom() - small);
        path.quadTo(r.bottomRight(), QPointF(r.right() - small, r.bottom()));
        path.lineTo(r.left() + big, r.bottom());
        path.quadTo(r.bottomLeft(), QPointF(r.left(), r.bottom() - big));
        path.lineTo(r.left(), r.top() + big);
        path.quadTo(r.topLeft(), QPointF(r.left() + big, r.top()));
        painter.fillPath(path, look().bubbleFill());
        paintDocument(painter, m_text.document(), textOrigin(0), state, 0, look().bubbleInk());
        QFont bold = m_authorFont;
        bold.setWeight(QFont::DemiBold);
        const qreal restWidth = QFontMetricsF(m_authorFont).horizontalAdvance(m_rest);
        // A long name gives way, cut with "…", so the line never runs past the row's left edge.
        const qreal room = std::max<qreal>(0, r.right() - restWidth);
        const QString name = QFontMetricsF(bold).elidedText(m_name, Qt::ElideRight, room);
        const qreal nameWidth = QFontMetricsF(bold).horizontalAdvance(name);
        const qreal x = r.right() - nameWidth - restWidth;
        drawLine(painter, bold, look().tertiary, QPointF(x, m_authorTop), name);
        drawLine(painter, m_authorFont, look().tertiary, QPointF(x + nameWidth, m_authorTop), m_rest);
    }

    int textCount() const override { return 1; }
    const QTextDocument* text(int) const override { return m_text.document(); }
    QPointF textOrigin(int) const override { return m_bubble.topLeft() + QPointF(13, 9); }
    QString copyAllText() const override { return m_row.text; }
    qreal estimate(qreal width) const override { return FeedRowPainters::estimate(FeedRow(m_row), nullptr, width, look()); }
    bool pending() const override { return m_text.pending(); }
    bool grow(const QDeadlineTimer& deadline) override { return m_text.grow(deadline); }

private:
    FeedRow::User m_row;
    FeedRichText m_text;
    QRectF m_bubble;
    QFont m_authorFont;
    qreal m_authorTop = 0;
    QString m_name;
    QString m_rest;
};

// ---- assistant and error steps

class MessagePainter final : public RowPainter
{
public:
    //! `typing`: the "печатает…" line under a streaming text.
    MessagePainter(const QString& text, bool streaming, bool typing, bool error, std::shared_ptr<const FeedLook> look)
        : RowPainter(std::move(look)), m_error(error), m_streaming(streaming), m_typing(streaming && typing),
          m_text(textStyle(this->look(), this->look().sizes.message(), this->look().primary))
    {
        m_text.setMarkdown(text, streaming);
    }

    // Takes a new version of the text in place and works out how much of the row has to be
    // repainted. m_changedTop goes back to 0, the whole row, and is raised only when the old and
    // new lines can be compared. The row's height is left to layout.
    void update(const QString& text, bool streaming, bool typing)
    {
        // The lines before the first one that differs look the same and need no repaint.
        const int from = m_text.tailStart();
        // Read before setMarkdown replaces the text; the old lines cannot be asked for afterwards.
        const QList<FeedRichText::Line> before = m_text.linesFrom(from);
        const bool wasStreaming = m_streaming;
        const bool wasTyping = m_typing;
        m_streaming = streaming;
        m_typing = streaming && typing;
        m_text.setMarkdown(text, streaming);
        m_changedTop = 0;
        // Comparing lines makes sense if the rewrite began where it was expected, streaming and
        // the typing line are as before, and a layout has given the document a width. Otherwise
        // m_changedTop stays 0.
        if (m_text.changedFrom() != from || wasStreaming != streaming || wasTyping != m_typing ||
            m_text.document()->textWidth() <= 0)
            return;
        const QList<FeedRichText::Line> after = m_text.linesFrom(from);
        // Counts the leading lines that stayed equal. With old lines at 0, 20 and 40 and the third
        // rewritten in place, `same` is 2 and repainting starts at m_textTop + 40. If the new text
        // ends with the equal lines, the last of them is the start.
        qsizetype same = 0;
        while (same < before.size() && same < after.size() && before[same] == after[same])
            ++same;
        if (same > 0)
            m_changedTop = m_textTop + (same < after.size() ? after[same].top : before[same - 1].top);
        else if (!before.isEmpty() && !after.isEmpty())
            // The rewrite began in the line being typed: what stands above it stayed.
            m_changedTop = m_textTop + std::min(before.first().top, after.first().top);
    }

    // Stacks the error title, the text and the typing line, and notes the tops of the latter two
    // for paint. The height does not go below the bottom of the status dot, so an empty text still
    // shows it whole.
    qreal layout(qreal width) override
    {
        const qreal content = Step::contentWidth(width);
        qreal y = 0;
        if (m_error)
            y += QFontMetricsF(titleFont()).height() + 4;
        m_textTop = y;
        y += m_text.layout(content);
        if (m_typing) {
            m_typingTop = y + 4;
            const QFont caption = look().font(FeedLook::captionSize);
            y = m_typingTop + QFontMetricsF(caption).height();
            // Drawn with every frame of a stream: shaped once, not at each paint.
            if (m_typingText.text().isEmpty() || m_typingFont != caption) {
                m_typingText.setText(FeedRowView::typingText());
                m_typingText.setTextFormat(Qt::PlainText);
                m_typingText.prepare(QTransform(), caption);
                m_typingFont = caption;
            }
        }
        return std::max(y, Step::dotTop + Step::dot);
    }

    // The order matters: code backgrounds go under the text, borders and copy buttons over it. Box
    // geometry from FeedRichText is in document coordinates and is moved by `origin` for what is
    // painted here, while paintDocument gets it unmoved.
    void paint(QPainter& painter, const FeedPaintState& state) const override
    {
        painter.setRenderHint(QPainter::Antialiasing);
        Step::paintDot(painter, m_error ? look().danger : faded(look().secondary, 0.5));
        if (m_error)
            drawLine(painter, titleFont(), look().danger, QPointF(Step::contentLeft(), 0), FeedRowView::errorTitle());
        // Code blocks and tables: a rounded box with a 1-point inner border; a code block's
        // lines scroll sideways inside it.
        const QPointF origin = textOrigin(0);
        const QList<FeedRichText::Box> boxes = m_text.boxes();
        QList<Inset> insets;
        // Tables become insets too, so they get the same rounded clip, but with an offset of 0:
        // they do not scroll. A code box looks up its offset under index + 1, the part number that
        // sideways() reports.
        for (const FeedRichText::Box& box : boxes) {
            if (box.code) {
                QPainterPath path;
                path.addRoundedRect(box.rect.translated(origin), 8, 8);
                painter.fillPath(path, look().faint);
            }
            insets.append({box.rect, box.code ? state.sidewaysOffset(box.index + 1) : 0});
        }
        paintDocument(painter, m_text.document(), origin, state, 0, look().primary, insets,
                      m_text.document()->textWidth());
        painter.setPen(QPen(look().line, 1));
        // Step::paintDot leaves its colour in the brush; without this the boxes would be filled
        // over their text, and the copy buttons with the dot's colour.
        painter.setBrush(Qt::NoBrush);
        // Moving the edge in by half a point, with a radius of 7.5 for 8, puts the 1-point line
        // wholly inside the box.
        for (const FeedRichText::Box& box : boxes)
            painter.drawRoundedRect(box.rect.translated(origin).adjusted(0.5, 0.5, -0.5, -0.5), 7.5, 7.5);
        const QFont caption = look().font(FeedLook::captionSize);
        for (int i = 0; i < m_text.codeBlocks().size(); ++i) {
            const QRectF button = copyButton(i);
            // Most frames of a stream repaint only its last lines.
            if (!state.exposed.intersects(button.adjusted(-1, -1, 1, 1)))
                continue;
            QPainterPath path;
            path.addRoundedRect(button.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
            painter.fillPath(path, look().surface);
            painter.setPen(QPen(look().line, 1));
            painter.drawPath(path);
            drawLine(painter, caption, look().primary, button.topLeft() + QPointF(8, 4), copyTitle(state, i));
        }
        if (m_typing) {
            painter.setFont(m_typingFont);
            painter.setPen(look().tertiary);
            painter.drawStaticText(QPointF(Step::contentLeft(), m_typingTop), m_typingText);
        }
    }

    int textCount() const override { return 1; }
    const QTextDocument* text(int) const override { return m_text.document(); }
    QPointF textOrigin(int) const override { return {Step::contentLeft(), m_textTop}; }
    QString copyAllText() const override { return m_text.source(); }

    // partAt answers -1 for a miss and counts blocks from 1, so the block is part - 1. The action
    // carries the block's text; its part is numbered the way copyTitle compares it with
    // copiedPart.
    std::optional<FeedRowAction> actionAt(QPointF point) const override
    {
        const int part = partAt(point);
        if (part < 1)
            return std::nullopt;
        FeedRowAction action;
        action.kind = FeedRowAction::Kind::copy;
        action.text = m_text.codeBlocks()[part - 1].text;
        action.part = part;
        return action;
    }

    int partAt(QPointF point) const override
    {
        for (int i = 0; i < m_text.codeBlocks().size(); ++i)
            if (copyButton(i).contains(point))
                return i + 1;
        return -1;
    }

    qreal estimate(qreal width) const override
    {
        return FeedRowPainters::estimate(FeedRow(FeedRow::Assistant{{}, m_text.source(), {}, m_streaming}), nullptr,
                                         width, look());
    }

    qreal changedTop() const override { return m_changedTop; }
    bool pending() const override { return m_text.pending(); }
    bool grow(const QDeadlineTimer& deadline) override { return m_text.grow(deadline); }

    // Lists the code boxes, in row coordinates, with the width of their content; a table is left
    // out. The part numbers have to match those paint passes to sidewaysOffset.
    QList<FeedSideways> sideways() const override
    {
        QList<FeedSideways> parts;
        const QPointF origin = textOrigin(0);
        for (const FeedRichText::Box& box : m_text.boxes())
            if (box.code)
                parts.append({box.index + 1, box.rect.translated(origin), box.contentWidth});
        return parts;
    }

private:
    QFont titleFont() const { return look().font(FeedLook::calloutSize, QFont::DemiBold); }

    static QString copyTitle(const FeedPaintState& state, int index)
    {
        return state.copiedPart == index + 1 ? u"Скопировано"_s : u"Копировать"_s;
    }

    // Placed 6 points in from the code box's top right corner, in row coordinates. Both paint and
    // partAt use it, so what is drawn is what can be clicked. With a box ending at 500 and a
    // button 90 wide, the button starts at 404 plus the row's text offset.
    QRectF copyButton(int index) const
    {
        const FeedRichText::CodeBlock& block = m_text.codeBlocks()[index];
        QRectF frame = m_text.document()->documentLayout()->frameBoundingRect(block.frame);
        // The frame is as wide as its longest line; the button sits at the box's corner.
        if (m_text.document()->textWidth() > 0)
            frame.setRight(std::min(frame.right(), m_text.document()->textWidth()));
        const QFontMetricsF metrics(look().font(FeedLook::captionSize));
        // Sized for the longer title so that the button does not jump when it changes.
        const qreal width = metrics.horizontalAdvance(u"Скопировано"_s) + 16;
        const qreal height = metrics.height() + 8;
        const QPointF origin = textOrigin(0);
        return QRectF(origin.x() + frame.right() - 6 - width, origin.y() + frame.top() + 6, width, height);
    }

    bool m_error;
    bool m_streaming;
    bool m_typing;
    FeedRichText m_text;
    qreal m_textTop = 0;
    qreal m_typingTop = 0;
    QStaticText m_typingText;
    QFont m_typingFont;
    // Row coordinate from which the last update changed the look; 0 means the whole row.
    qreal m_changedTop = 0;
};

// ---- thinking

class ThinkingPainter final : public RowPainter
{
public:
    // `expanded` stays fixed for this painter. A collapsed row leaves its document empty and shows
    // the preview line instead, so a toggle needs a new painter from make.
    ThinkingPainter(const FeedRow::Thinking& row, bool expanded, std::shared_ptr<const FeedLook> look)
        : RowPainter(std::move(look)), m_row(row), m_expanded(expanded),
          m_text(textStyle(this->look(), this->look().sizes.thinking(), this->look().secondary))
    {
        if (m_expanded)
            m_text.setPlain(row.text);
        m_preview = previewOf(row.text);
    }

    void update(const FeedRow::Thinking& row)
    {
        m_row = row;
        if (m_expanded)
            m_text.setPlain(row.text);
        m_preview = previewOf(row.text);
    }

    // Collapsed, the box is the header with 7 points above and below: a 15-point header gives 29.
    // Expanded, the text starts 6 below the header and the closing 7 follow it. The 22 taken from
    // the width are the 11-point side paddings.
    qreal layout(qreal width) override
    {
        m_box = QRectF(0, 0, std::min(width, Step::maxContent), 0);
        const QFontMetricsF callout(look().font(FeedLook::calloutSize));
        m_headerHeight = callout.height();
        qreal y = 7 + m_headerHeight;
        if (m_expanded) {
            m_textTop = y + 6;
            y = m_textTop + m_text.layout(std::max<qreal>(40, m_box.width() - 22));
        }
        m_box.setHeight(y + 7);
        return m_box.height();
    }

    void paint(QPainter& painter, const FeedPaintState& state) const override
    {
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(m_box.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        painter.fillPath(path, look().faint);
        painter.setPen(QPen(look().line, 1));
        painter.drawPath(path);
        const QColor header = look().secondary;
        // `x` walks along the header: symbol, 8 points, title, 8 points, then the preview in
        // whatever is left up to 11 points from the right edge.
        qreal x = 11;
        const QFont callout = look().font(FeedLook::calloutSize);
        const QFont symbol = symbolFont(FeedLook::captionSize + 2);
        const QString sparkle = symbolGlyph(u"sparkle");
        const qreal symbolTop = 7 + (m_headerHeight - QFontMetricsF(symbol).height()) / 2;
        drawLine(painter, symbol, header, QPointF(x, symbolTop), sparkle);
        x += QFontMetricsF(symbol).horizontalAdvance(sparkle) + 8;
        const QString title = ThinkingRow::title(m_row.isStreaming);
        drawLine(painter, callout, look().primary, QPointF(x, 7), title);
        x += QFontMetricsF(callout).horizontalAdvance(title) + 8;
        if (!m_expanded) {
            const QFont mono = look().monospace(12);
            const qreal monoTop = 7 + (m_headerHeight - QFontMetricsF(mono).height()) / 2;
            drawLine(painter, mono, look().tertiary, QPointF(x, monoTop), m_preview,
                     std::max<qreal>(0, m_box.width() - 11 - x));
        } else {
            paintDocument(painter, m_text.document(), textOrigin(0), state, 0, look().secondary);
        }
    }

    int textCount() const override { return m_expanded ? 1 : 0; }
    const QTextDocument* text(int) const override { return m_text.document(); }
    QPointF textOrigin(int) const override { return {11, m_textTop}; }
    QString copyAllText() const override { return m_expanded ? m_row.text : QString(); }

    std::optional<FeedRowAction> actionAt(QPointF point) const override
    {
        if (partAt(point) != 1)
            return std::nullopt;
        return FeedRowAction{FeedRowAction::Kind::toggle, RowState::thinkingExpanded, {}, {}, 1};
    }
    // The clickable strip spans the box's width and ends 3 points below the header, 3 short of the
    // expanded text, so a press in the text does not collapse the row.
    int partAt(QPointF point) const override
    {
        return QRectF(0, 0, m_box.width(), 7 + m_headerHeight + 3).contains(point) ? 1 : -1;
    }
    qreal estimate(qreal width) const override { return FeedRowPainters::estimate(FeedRow(m_row), nullptr, width, look()); }
    // Collapsed, the document was given no text, so there is nothing to finish.
    bool pending() const override { return m_expanded && m_text.pending(); }
    bool grow(const QDeadlineTimer& deadline) override { return m_expanded && m_text.grow(deadline); }

private:
    // The preview line is found once per text, in its first part only: a line is never wider.
    static QString previewOf(const QString& text) { return ThinkingRow::preview(text.left(4096)); }

    FeedRow::Thinking m_row;
    bool m_expanded;
    FeedRichText m_text;
    QString m_preview;
    QRectF m_box;
    qreal m_headerHeight = 0;
    qreal m_textTop = 0;
};

// ---- tool calls

class ToolPainter final : public RowPainter
{
public:
    // One input or output box of a call. `text`, `counter` and `bit`, the RowState flag that a
    // click toggles, are set by addBlock; `box`, `viewport` and `contentWidth` by layout.
    struct Block
    {
        QString tag;
        QString full;
        bool isError = false;
        bool open = false;
        quint32 bit = 0;
        std::unique_ptr<FeedRichText> text;
        QRectF box;
        QRectF viewport;
        qreal contentWidth = 0;
        QString counter;
    };

    // An empty input summary or output gets no block, so positions are not fixed: with no input
    // the output is block 0 and part 1. Its `bit`, not its position, says which flag to toggle.
    ToolPainter(const ToolRow& tool, quint32 state, std::shared_ptr<const FeedLook> look)
        : RowPainter(std::move(look)), m_tool(tool)
    {
        const QString summary = toolInputSummary(tool.input);
        if (!summary.isEmpty())
            addBlock(u"IN"_s, summary, false, state & RowState::inputOpen, RowState::inputOpen);
        if (tool.output && !tool.output->isEmpty())
            addBlock(u"OUT"_s, *tool.output, tool.isError, state & RowState::outputOpen, RowState::outputOpen);
        m_title = ToolRowView::title(tool);
        m_subtitle = ToolRowView::subtitle(tool);
        m_counts = ToolRowView::countsText(tool);
    }

    // The text column is what remains of the box after 10 points of padding on both sides, 34 for
    // the tag, and the counter with its gap. With 500 points of content and a counter 60 wide that
    // is 500 - 20 - 34 - 70 = 376; it is kept at 40 or more.
    qreal layout(qreal width) override
    {
        const qreal content = Step::contentWidth(width);
        m_contentWidth = content;
        const QFontMetricsF callout(look().font(FeedLook::calloutSize, QFont::DemiBold));
        qreal y = callout.height();
        const QFontMetricsF caption(look().font(FeedLook::captionSize));
        for (Block& block : m_blocks) {
            y += 6;
            const qreal counterWidth = block.counter.isEmpty() ? 0 : caption.horizontalAdvance(block.counter) + 10;
            const qreal textWidth = std::max<qreal>(40, content - 20 - 34 - counterWidth);
            // The tag hangs 3 points below the text's top, so the box is made high enough for it
            // even when the text is a single short line.
            const qreal height = std::max<qreal>(block.text->layout(textWidth), QFontMetricsF(tagFont()).height() + 3);
            block.box = QRectF(Step::contentLeft(), y, content, height + 16);
            // What the sideways view shows: from the text's left to the counter (or the padding).
            block.viewport = QRectF(block.box.left() + 10 + 34, block.box.top(), textWidth, block.box.height());
            // With wrapping off the ideal width can exceed the viewport; the difference is what
            // there is to scroll.
            block.contentWidth = block.text->document()->idealWidth();
            y = block.box.bottom();
        }
        return std::max(y, Step::dotTop + Step::dot);
    }

    void paint(QPainter& painter, const FeedPaintState& state) const override
    {
        painter.setRenderHint(QPainter::Antialiasing);
        const StepTone tone = ToolRowView::dot(m_tool);
        Step::paintDot(painter, tone == StepTone::danger ? look().danger
                                : tone == StepTone::ok   ? look().ok
                                                         : faded(look().secondary, 0.5));
        const QFont titleFont = look().font(FeedLook::calloutSize, QFont::DemiBold);
        const QFont subtitleFont = look().font(FeedLook::calloutSize);
        const QFont countsFont = look().monospace(11.5);
        const QFontMetricsF titleMetrics(titleFont);
        qreal x = Step::contentLeft() + (m_tool.isNested ? 16 : 0);
        // Without an output the spinner sits at the right end: 12 points for it and 8 of gap are
        // kept free.
        const qreal right = Step::contentLeft() + m_contentWidth - (m_tool.output ? 0 : 20);
        const qreal ascent = titleMetrics.ascent();
        drawLine(painter, titleFont, m_tool.isError ? look().danger : look().primary, QPointF(x, 0), m_title,
                 std::max<qreal>(0, right - x));
        x += titleMetrics.horizontalAdvance(m_title) + 8;
        // Room for the counts is set aside before the subtitle is shortened. With right at 500, x
        // at 200 and counts 60 wide, a long subtitle gets 500 - 200 - 68 = 232, x moves to 440 and
        // the counts end at 500.
        const qreal countsWidth = m_counts.isEmpty() ? 0 : QFontMetricsF(countsFont).horizontalAdvance(m_counts) + 8;
        if (!m_subtitle.isEmpty() && x < right) {
            drawLine(painter, subtitleFont, look().secondary, QPointF(x, 0), m_subtitle,
                     std::max<qreal>(0, right - x - countsWidth));
            x += std::min(QFontMetricsF(subtitleFont).horizontalAdvance(m_subtitle), right - x - countsWidth) + 8;
        }
        if (!m_counts.isEmpty() && x < right) {
            const QFontMetricsF metrics(countsFont);
            // The top is moved by the difference in ascent so that the counts share the title's
            // baseline: ascents of 12 and 11 give a top of 1.
            drawLine(painter, countsFont, look().tertiary, QPointF(x, ascent - metrics.ascent()), m_counts);
        }
        if (!m_tool.output) {
            // The activity indicator: an arc that turns while the call runs.
            const QRectF spin(Step::contentLeft() + m_contentWidth - 12, (titleMetrics.height() - 12) / 2, 12, 12);
            painter.setPen(QPen(look().secondary, 1.6, Qt::SolidLine, Qt::RoundCap));
            // One turn a second from the frame's clock: 250 ms gives 90 degrees. The negated angle
            // turns the arc clockwise, as Qt counts arc angles anticlockwise in sixteenths of a
            // degree.
            const int angle = int((state.nowMs % 1000) * 360 / 1000);
            painter.drawArc(spin.adjusted(1, 1, -1, -1), -angle * 16, 270 * 16);
        }
        const QFont caption = look().font(FeedLook::captionSize);
        for (int i = 0; i < int(m_blocks.size()); ++i) {
            const Block& block = m_blocks[i];
            QPainterPath path;
            path.addRoundedRect(block.box, 8, 8);
            painter.fillPath(path, look().faint);
            drawLine(painter, tagFont(), look().tertiary, block.box.topLeft() + QPointF(10, 8 + 3), block.tag);
            // The text moves left by its scroll offset, and the viewport clip keeps it from
            // running over the tag and the counter. textOrigin itself leaves the offset out.
            painter.save();
            painter.setClipRect(block.viewport, Qt::IntersectClip);
            paintDocument(painter, block.text->document(), textOrigin(i) - QPointF(state.sidewaysOffset(i + 1), 0),
                          state, i, block.isError ? look().danger : look().secondary);
            painter.restore();
            if (!block.counter.isEmpty()) {
                const QFontMetricsF metrics(caption);
                drawLine(painter, caption, look().tertiary,
                         QPointF(block.box.right() - 10 - metrics.horizontalAdvance(block.counter),
                                 block.box.bottom() - 8 - metrics.height()),
                         block.counter);
            }
        }
    }

    int textCount() const override { return int(m_blocks.size()); }
    const QTextDocument* text(int index) const override { return m_blocks[index].text->document(); }
    QPointF textOrigin(int index) const override { return m_blocks[index].box.topLeft() + QPointF(10 + 34, 8); }

    std::optional<FeedRowAction> actionAt(QPointF point) const override
    {
        const int part = partAt(point);
        if (part < 1)
            return std::nullopt;
        return FeedRowAction{FeedRowAction::Kind::toggle, m_blocks[part - 1].bit, {}, {}, part};
    }
    int partAt(QPointF point) const override
    {
        for (int i = 0; i < int(m_blocks.size()); ++i)
            if (m_blocks[i].box.contains(point))
                return i + 1;
        return -1;
    }
    // Runs until an output exists; an empty one is enough to stop it, though it gets no block.
    bool animates(qint64) const override { return !m_tool.output; }
    QList<FeedSideways> sideways() const override
    {
        QList<FeedSideways> parts;
        for (int i = 0; i < int(m_blocks.size()); ++i)
            parts.append({i + 1, m_blocks[i].viewport, m_blocks[i].contentWidth});
        return parts;
    }
    qreal estimate(qreal width) const override { return FeedRowPainters::estimate(FeedRow(m_tool), nullptr, width, look()); }

private:
    QFont tagFont() const { return tracked(look().font(9, QFont::Medium), 0.6); }

    // `open` goes to both counterText and shownText, so the counter and the text are made for the
    // same state. Wrapping is turned off before the text is set, and the finished block is moved
    // in, as its unique_ptr cannot be copied.
    void addBlock(const QString& tag, const QString& text, bool isError, bool open, quint32 bit)
    {
        Block block;
        block.tag = tag;
        block.isError = isError;
        block.open = open;
        block.bit = bit;
        block.counter = IOBlock::counterText(text, open);
        block.text = std::make_unique<FeedRichText>(textStyle(look(), 12, isError ? look().danger : look().secondary),
                                                    look().monospace(12));
        // Lines do not wrap: a long one scrolls sideways inside the block.
        QTextOption option = block.text->document()->defaultTextOption();
        option.setWrapMode(QTextOption::NoWrap);
        block.text->document()->setDefaultTextOption(option);
        block.text->setPlain(IOBlock::shownText(text, open), 3);
        m_blocks.push_back(std::move(block));
    }

    ToolRow m_tool;
    QString m_title;
    QString m_subtitle;
    QString m_counts;
    std::vector<Block> m_blocks;
    qreal m_contentWidth = 0;
};

// ---- results

class ResultPainter final : public RowPainter
{
public:
    ResultPainter(const FeedRow::Result& row, std::shared_ptr<const FeedLook> look)
        : RowPainter(std::move(look)), m_line(ResultRow::line(row.costUSD, row.tokens, row.durationMs))
    {
    }
    qreal layout(qreal) override { return QFontMetricsF(look().monospace(11.5)).height(); }
    void paint(QPainter& painter, const FeedPaintState&) const override
    {
        drawLine(painter, look().monospace(11.5), look().tertiary, QPointF(17, 0), m_line);
    }
    // The same measure as layout, so this is exact: the row is one line whatever the width.
    qreal estimate(qreal) const override { return QFontMetricsF(look().monospace(11.5)).height(); }

private:
    QString m_line;
};

// ---- sub-agent cards

class AgentCardPainter final : public RowPainter
{
public:
    // Keeps its own copy of the run. refresh does not handle cards, so a changed run needs a new
    // painter.
    AgentCardPainter(const SubagentRun& run, std::shared_ptr<const FeedLook> look)
        : RowPainter(std::move(look)), m_run(run)
    {
    }

    // The activity line is worded from the system clock here and kept until the next layout,
    // because it decides the card's height. Status, dot and meta line are worked out in paint from
    // the frame's time.
    qreal layout(qreal width) override
    {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        m_card = QRectF(0, 0, std::min(width, Step::maxContent), 0);
        m_titleHeight = std::max(QFontMetricsF(titleFont()).height(),
                                 QFontMetricsF(look().font(FeedLook::caption2Size)).height() + 2);
        m_metaTop = 9 + m_titleHeight + 3;
        qreal y = m_metaTop + QFontMetricsF(look().monospace(11.5)).height();
        m_activity = AgentCard::activityLine(m_run, now);
        if (!m_activity.isEmpty()) {
            m_activityTop = y + 3;
            y = m_activityTop + QFontMetricsF(look().font(FeedLook::captionSize)).height();
        }
        m_card.setHeight(y + 9);
        return m_card.height();
    }

    void paint(QPainter& painter, const FeedPaintState& state) const override
    {
        painter.setRenderHint(QPainter::Antialiasing);
        const QDateTime now = QDateTime::fromMSecsSinceEpoch(state.nowMs, Qt::UTC);
        QPainterPath card;
        card.addRoundedRect(m_card.adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
        painter.fillPath(card, look().faint);
        painter.setPen(QPen(AgentCard::accentBorder(m_run, now) ? faded(look().accent, 0.55) : look().line, 1));
        painter.drawPath(card);

        // The status dot, 5 points down.
        const QRectF dot(12, 9 + 5, 8, 8);
        const bool silent = AgentCard::silentDot(m_run, now);
        const QColor color = toneColor(look(), silent ? AgentTone::silent : agentStatusColor(m_run.status));
        PulseDot::paint(painter, dot.center(), color, AgentCard::pulses(m_run, now),
                        double(state.nowMs) / 1000.0 - 978307200.0);

        const qreal left = 12 + 8 + 10;
        const QFont caption = look().font(FeedLook::captionSize);
        const QFontMetricsF captionMetrics(caption);
        const QFont symbol = symbolFont(FeedLook::captionSize + 2);
        const QString chevron = symbolGlyph(u"chevron.right");
        const qreal chevronWidth = QFontMetricsF(symbol).horizontalAdvance(chevron);
        // Laid out from the right: chevron, gap, status, then the title and its pill in what
        // remains. In a card of 400 with a chevron 8 wide, right is 400 - 12 - 8 - 10 = 370.
        const qreal right = m_card.width() - 12 - chevronWidth - 10;
        drawLine(painter, symbol, look().tertiary, QPointF(m_card.width() - 12 - chevronWidth, 9 + 4), chevron);

        const QString status = agentStatusWord(m_run, now);
        const qreal statusWidth = captionMetrics.horizontalAdvance(status);
        const qreal titleTop = 9;
        drawLine(painter, caption, AgentCard::statusInDanger(m_run) ? look().danger : look().secondary,
                 QPointF(right - statusWidth, titleTop + (m_titleHeight - captionMetrics.height()) / 2), status);
        const QFont title = titleFont();
        const QString type = AgentCard::typeText(m_run);
        const QFont typeFont = look().font(FeedLook::caption2Size);
        const qreal typeWidth = type.isEmpty() ? 0 : QFontMetricsF(typeFont).horizontalAdvance(type) + 12;
        // The title gives way; status and pill keep their width. With right at 370, a status of 60
        // and a pill of 40, the title may take 370 - 60 - 6 - 30 - 46 = 228.
        const qreal titleRoom = std::max<qreal>(0, right - statusWidth - 6 - left - (typeWidth ? typeWidth + 6 : 0));
        const QFontMetricsF titleMetrics(title);
        const QString shownTitle = titleMetrics.elidedText(m_run.title, Qt::ElideRight, titleRoom);
        drawLine(painter, title, look().primary, QPointF(left, titleTop + (m_titleHeight - titleMetrics.height()) / 2),
                 shownTitle);
        if (!type.isEmpty()) {
            const qreal x = left + titleMetrics.horizontalAdvance(shownTitle) + 6;
            const QFontMetricsF typeMetrics(typeFont);
            const QRectF capsule(x, titleTop + (m_titleHeight - typeMetrics.height() - 2) / 2, typeWidth,
                                 typeMetrics.height() + 2);
            QPainterPath pill;
            pill.addRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
            painter.fillPath(pill, look().surface);
            drawLine(painter, typeFont, look().secondary, capsule.topLeft() + QPointF(6, 1), type);
        }
        drawLine(painter, look().monospace(11.5), look().tertiary, QPointF(left, m_metaTop), agentMetaText(m_run, now),
                 right - left);
        if (!m_activity.isEmpty())
            drawLine(painter, caption, look().secondary, QPointF(left, m_activityTop), m_activity, right - left);
    }

    std::optional<FeedRowAction> actionAt(QPointF point) const override
    {
        if (!m_card.contains(point))
            return std::nullopt;
        return FeedRowAction{FeedRowAction::Kind::activate, 0, {}, u"open"_s, 1};
    }
    int partAt(QPointF point) const override { return m_card.contains(point) ? 1 : -1; }
    QString toolTipAt(QPointF point) const override { return m_card.contains(point) ? AgentCard::helpText() : QString(); }
    // Asked with a time, not just the stored run, so the animation can end without a new painter
    // if isActive turns false as time passes.
    bool animates(qint64 nowMs) const override
    {
        return m_run.isActive(QDateTime::fromMSecsSinceEpoch(nowMs, Qt::UTC));
    }
    // The same 64 as in FeedRowPainters::estimate; change them together.
    qreal estimate(qreal) const override { return 64; }

private:
    QFont titleFont() const { return look().font(FeedLook::calloutSize, QFont::DemiBold); }

    SubagentRun m_run;
    QRectF m_card;
    qreal m_titleHeight = 0;
    qreal m_metaTop = 0;
    qreal m_activityTop = 0;
    QString m_activity;
};

} // namespace

// Sets the pen to none and the brush to the dot's colour and leaves them so; a caller that goes on
// drawing has to choose its own.
void Step::paintDot(QPainter& painter, const QColor& color)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(QRectF(0, dotTop, dot, dot));
}

// FeedRowView::look has to name the type the row holds, and agentCard only when `run` is given, as
// the pointers are dereferenced directly. `state` carries the expanded and open flags, which a
// painter takes once, at construction; `streamLive` matters to assistant rows alone.
std::unique_ptr<FeedRowPainter> FeedRowPainters::make(const FeedRow& row, const SubagentRun* run, quint32 state,
                                                      std::shared_ptr<const FeedLook> look, bool streamLive)
{
    switch (FeedRowView::look(row, run != nullptr)) {
    case FeedRowView::Look::bubble: return std::make_unique<BubblePainter>(*row.as<FeedRow::User>(), look);
    case FeedRowView::Look::assistantStep: {
        const auto* assistant = row.as<FeedRow::Assistant>();
        return std::make_unique<MessagePainter>(assistant->text, assistant->isStreaming, streamLive, false, look);
    }
    case FeedRowView::Look::errorStep:
        return std::make_unique<MessagePainter>(row.as<FeedRow::Error>()->text, false, false, true, look);
    case FeedRowView::Look::thinking:
        return std::make_unique<ThinkingPainter>(*row.as<FeedRow::Thinking>(), state & RowState::thinkingExpanded,
                                                 look);
    case FeedRowView::Look::tool: return std::make_unique<ToolPainter>(*row.as<ToolRow>(), state, look);
    case FeedRowView::Look::agentCard: return std::make_unique<AgentCardPainter>(*run, look);
    case FeedRowView::Look::result: return std::make_unique<ResultPainter>(*row.as<FeedRow::Result>(), look);
    }
    return nullptr;
}

// Returns true when the painter took the new content. False leaves it untouched: the row's look is
// one that is not updated in place, or the painter is of another class, which the dynamic_cast
// finds out. The expanded flag is not passed, so a toggle goes through make.
bool FeedRowPainters::refresh(FeedRowPainter& painter, const FeedRow& row, const SubagentRun* run, bool streamLive)
{
    const FeedRowView::Look kind = FeedRowView::look(row, run != nullptr);
    if (kind == FeedRowView::Look::assistantStep) {
        if (auto* message = dynamic_cast<MessagePainter*>(&painter)) {
            const auto* assistant = row.as<FeedRow::Assistant>();
            message->update(assistant->text, assistant->isStreaming, streamLive);
            return true;
        }
    } else if (kind == FeedRowView::Look::thinking) {
        if (auto* thinking = dynamic_cast<ThinkingPainter*>(&painter)) {
            thinking->update(*row.as<FeedRow::Thinking>());
            return true;
        }
    }
    return false;
}

// Guesses a height from the length of the text, without a font or a document. Tool blocks are
// taken as closed and thinking as collapsed, whatever their state, since no flags are passed in.
qreal FeedRowPainters::estimate(const FeedRow& row, const SubagentRun* run, qreal width, const FeedLook& look)
{
    const double size = look.sizes.message();
    const qreal lineHeight = size * 1.45;
    const auto textHeight = [&](const QString& text, qreal textWidth) {
        // An average character is taken as 0.52 of the font size wide. At size 13 and a width of
        // 676 that is 100 characters a line, so 250 characters make 3 lines of 18.85, together
        // 56.55.
        const qreal perLine = std::max<qreal>(8, textWidth / (size * 0.52));
        qreal lines = 0;
        qsizetype begin = 0;
        // Characters past the first 20000 add no height to the guess.
        const qsizetype limit = std::min<qsizetype>(text.size(), 20000);
        // The `<=` lets an empty text count as one line, and a text ending in a line break count
        // the empty line after it: "ab" with a break gives 2.
        while (begin <= limit) {
            qsizetype end = text.indexOf(u'\n', begin);
            if (end < 0 || end > limit)
                end = limit;
            lines += std::max<qreal>(1, std::ceil(qreal(end - begin) / perLine));
            begin = end + 1;
        }
        return lines * lineHeight;
    };
    const qreal content = Step::contentWidth(width);
    switch (FeedRowView::look(row, run != nullptr)) {
    // 86 is the 60 and 26 that BubblePainter::layout takes off the width; 18 is its padding, 3 the
    // gap and 16 roughly the author line.
    case FeedRowView::Look::bubble: return textHeight(row.as<FeedRow::User>()->text, width - 86) + 18 + 3 + 16;
    case FeedRowView::Look::assistantStep: return textHeight(row.as<FeedRow::Assistant>()->text, content);
    case FeedRowView::Look::errorStep: return textHeight(row.as<FeedRow::Error>()->text, content) + 20;
    case FeedRowView::Look::thinking: return 30;
    case FeedRowView::Look::tool: {
        // A guess from the call's shape, without building its input summary.
        const ToolRow* tool = row.as<ToolRow>();
        qreal height = 18;
        // A block is 6 of gap, 16 of padding and 17 a line up to the closed limit, so one line
        // makes 39. A call with a `command` input and no output comes to 18 + 39 = 57.
        const auto block = [](qsizetype lines) { return 6 + 16 + std::min<qsizetype>(lines, IOBlock::closedLines) * 17.0; };
        if (!tool->input.isNull())
            height += block(tool->input.member(u"command"_s) ? 1 : 3);
        // Lines counted in the stored bytes: decoding the output for a guess costs more than the guess.
        if (const QByteArray& output = tool->output.utf8(); tool->output && !output.isEmpty())
            height += block(QByteArrayView(output).first(std::min<qsizetype>(output.size(), 4000)).count('\n') + 1);
        return height;
    }
    case FeedRowView::Look::agentCard: return 64;
    case FeedRowView::Look::result: return 16;
    }
    return 20;
}

} // namespace zuvex
