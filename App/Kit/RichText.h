#pragma once

#include "App/Kit/MarkdownBlock.h"
#include "App/Kit/StyledText.h"
#include "App/Kit/Theme.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <QTextBlockFormat>
#include <QTextCharFormat>

#include <utility>

class QTextDocument;

namespace zuvex {

//! Turns Markdown blocks or plain text into one document that a single text view shows,
//! selects and copies in one piece. Pure: it reads its inputs, the Markdown parse cache (for
//! quotes), the inline cache and the tokens it is given.
class RichText final
{
public:
    RichText() = delete;

    struct Content
    {
        enum class Kind { markdown, plain };
        Kind kind = Kind::plain;
        QList<MarkdownBlock> blocks;
        QString text;

        static Content markdown(QList<MarkdownBlock> blocks) { return {Kind::markdown, std::move(blocks), {}}; }
        static Content plain(QString text) { return {Kind::plain, {}, std::move(text)}; }
        bool operator==(const Content&) const = default;
    };

    //! What one build draws with.
    struct Style
    {
        double size = 13;
        bool document = false;
        QColor color;
        Tokens tokens;
        //! Only http and https become links; a mailto address stays text.
        bool webLinksOnly = false;
    };

    //! One paragraph: its pieces of text with their formats, and its block format.
    struct Paragraph
    {
        QList<std::pair<QString, QTextCharFormat>> pieces;
        QTextBlockFormat format;

        QString text() const;
    };

    //! Quotes nested deeper than this render their text flat, so no text can exhaust the stack.
    static constexpr int maxQuoteDepth = 16;
    //! Targets that become clickable links; any other scheme stays plain text.
    static bool isOpenableLink(const QString& target);
    //! An openable http or https link.
    static bool isWebLink(const QString& target);

    //! The whole content, written into `document` (emptied first).
    static void attributed(QTextDocument& document, const Content& content, const Style& style);
    //! The paragraphs of one block at a left indent.
    static QList<Paragraph> paragraphs(const MarkdownBlock& block, const Style& style, double indent, int quoteDepth = 0);
    //! One inline Markdown text in a font and colour, over `base`.
    static QList<std::pair<QString, QTextCharFormat>> inlineRuns(const QString& text, const QFont& font, QColor color,
                                                                const QTextCharFormat& base, const Style& style);
    //! The glyph of a bullet item and its colour.
    static std::pair<QString, QColor> marker(int depth, std::optional<bool> checked, const Style& style);
    static QList<Paragraph> bulletItems(const QList<MarkdownBlock::ListItem>& items, const Style& style, double indent);
    static QList<Paragraph> numberedItems(const QList<MarkdownBlock::ListItem>& items, qint64 start, const Style& style,
                                          double indent);
    //! Writes paragraphs as blocks; the last one's spacing after becomes 0, no trailing newline.
    static void join(QTextDocument& document, const QList<Paragraph>& paragraphs);

    //! The block spacing S.
    static double blockSpacing(bool document) { return document ? 12 : 8; }
};

} // namespace zuvex
