#pragma once

#include "App/Kit/MarkdownBlock.h"
#include "App/Kit/RichText.h"

#include <QColor>
#include <QDeadlineTimer>
#include <QFont>
#include <QList>
#include <QRectF>
#include <QString>
#include <QTextDocument>
#include <QTextFormat>

#include <memory>
#include <optional>

class QTextCursor;
class QTextFrame;

namespace zuvex {

//! The laid-out text of one feed message: Markdown blocks or plain text written into a
//! QTextDocument with QTextCursor by the rich-text builder (never read as HTML); code blocks and
//! tables at the top level get a framed box and a grid of their own. A growing Markdown text (a streamed
//! answer) is applied in place: the blocks before its last blank line outside code stay, and
//! only the open trailing part is parsed again and rewritten.
//!
//! A huge text is written in slices of about `sliceChars` characters, cut at a blank line, else
//! at a line end, else at a space, else anywhere: the first slice at once and the others by
//! grow(), so that no step parses or lays out more than a slice however the text runs. A cut
//! inside a paragraph continues it on the next line; one inside code opens a code box again.
class FeedRichText final
{
public:
    //! A code block of the text, where it sits and what its copy button copies.
    struct CodeBlock
    {
        int position = 0;
        QTextFrame* frame = nullptr;
        QString text;
    };

    //! A code block or a table as laid out: its box, never wider than the text, and the width
    //! of its content (a code block's lines do not wrap, so it may be wider than its box).
    struct Box
    {
        QRectF rect;
        qreal contentWidth = 0;
        bool code = false;
        //! The code block's index in codeBlocks(), or the table's among the tables.
        int index = 0;
    };

    //! How much of a huge text one slice writes; a text up to `wholeLimit` is written at once.
    static constexpr qsizetype sliceChars = 8 * 1024;
    static constexpr qsizetype wholeLimit = 2 * sliceChars;
    //! A streamed text's open part, parsed again with every delta, is cut at a line end past this.
    static constexpr qsizetype openLimit = 4 * 1024;

    //! Plain text is set in `plainFont` when one is given, else in the interface font.
    explicit FeedRichText(RichText::Style style, std::optional<QFont> plainFont = std::nullopt);
    ~FeedRichText();

    //! Plain text, shown unchanged; `lineSpacing` adds space between lines.
    void setPlain(const QString& text, qreal lineSpacing = 0);
    //! `streaming` allows the in-place update; a finished text is built whole once.
    void setMarkdown(const QString& text, bool streaming);

    QTextDocument* document() { return &m_document; }
    const QTextDocument* document() const { return &m_document; }
    const QList<CodeBlock>& codeBlocks() const { return m_code; }
    //! The code blocks and tables at the current layout, in document order.
    QList<Box> boxes() const;
    const QString& source() const { return m_source; }
    bool isMarkdown() const { return m_markdown; }

    //! Part of a huge text still waits to be written; grow() writes more of it.
    bool pending() const { return m_markdown ? !m_tailWritten : m_built < m_plain.size(); }
    //! Writes slices of the waiting text until the deadline has passed, at least one; each is
    //! laid out at the current width before the next. True when it wrote anything.
    bool grow(const QDeadlineTimer& deadline);

    //! Lays out for a width; gives the height without the last block's spacing after. A text
    //! written in slices starts again from its first slice at a new width.
    qreal layout(qreal width);
    //! The width the text needs on one line per hard break.
    qreal naturalWidth();
    //! One laid-out line: where its text starts in the document, how long it is, its top.
    struct Line
    {
        int start = 0;
        int length = 0;
        qreal top = 0;
        bool operator==(const Line&) const = default;
    };
    //! The laid-out lines from the block holding `position` to the end.
    QList<Line> linesFrom(int position) const;
    //! Where the next in-place update starts rewriting.
    int tailStart() const;
    //! The first document position the last update rewrote (0 after a whole build).
    int changedFrom() const { return m_changedFrom; }
    //! How many times the document was rebuilt whole (for tests and benchmarks).
    int rebuilds() const { return m_rebuilds; }

    //! Plain text of a range of the document; line separators become line feeds.
    static QString plainText(const QTextDocument& document, int from, int to);

private:
    void rebuild(const QString& text, bool streaming);
    void rebuildPlain();
    QTextCharFormat plainFormat() const;
    void markTail(const QTextCursor& cursor, qsizetype sourceOffset);
    //! Writes the next slice of the Markdown text as settled blocks.
    void writeSlice(QTextCursor& cursor, qsizetype limit);
    //! Writes the open part after the settled blocks, settling at blank lines while streaming,
    //! or leaves it waiting when it is too long to write at once.
    void writeTail(QTextCursor& cursor, bool streaming);
    //! Writes the next slice of the plain text.
    void writePlainSlice(QTextCursor& cursor);
    void appendBlocks(QTextCursor& cursor, const QList<MarkdownBlock>& blocks);
    void startBlock(QTextCursor& cursor, const QTextBlockFormat& format);
    //! Where the open paragraph's lines above its last one end in the source, when they can
    //! settle as they are; read before an update rewrites the open part.
    std::optional<qsizetype> finishedLines() const;
    //! The next in-place update keeps the open part's first block (see tailStart()).
    bool keepsOpenBlock() const;
    //! Removes the kept, still empty first block of the open part, back to the block before it.
    void leaveReused(QTextCursor& cursor);

    RichText::Style m_style;
    QFont m_plainFont;
    QTextDocument m_document;
    QString m_source;
    QString m_plain;
    qreal m_lineSpacing = 0;
    bool m_markdown = false;
    bool m_fresh = true;
    // The cursor stands in the kept first block of the open part, emptied for the update.
    bool m_reused = false;
    // Where the update in progress settles the open paragraph's finished lines, and how many
    // times lines were settled since the last whole build.
    std::optional<qsizetype> m_lineCut;
    int m_lineSplits = 0;
    bool m_streamed = false;
    // The open part after the settled blocks is in the document.
    bool m_tailWritten = true;
    // The opening line of a code fence that the settled part leaves open, to open the next slice.
    QString m_fence;
    // How much of the plain text is in the document, and whether its last slice ended mid-line.
    qsizetype m_built = 0;
    bool m_plainCut = false;
    // Slices written since the last whole build; a text of several starts again at a new width.
    int m_slices = 0;
    // The source offset and document position where the open, re-parsed part begins.
    qsizetype m_stableEnd = 0;
    int m_tailPosition = 0;
    bool m_tailFresh = true;
    QList<CodeBlock> m_code;
    //! The tables: where each starts, and its frame.
    QList<std::pair<int, QTextFrame*>> m_tables;
    int m_rebuilds = 0;
    int m_changedFrom = 0;
};

} // namespace zuvex
