/*
 * Draws one piece of inline Markdown by building a scratch document and handing it to the base
 * view. The constructor, both setters and a palette change all end in build(), which starts again
 * from the raw text, so no earlier drawing is patched. Whether the text holds link syntax is
 * settled once, at construction, and decides both the mouse interaction and which menu is made.
 */
#include "App/Kit/InlineText.h"

#include "App/Kit/Autolink.h"
#include "App/Kit/RichText.h"

#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QTextCursor>
#include <QTextDocument>

using namespace Qt::StringLiterals;

namespace zuvex {

InlineText::InlineText(QString text, QFont font, QWidget* parent)
    : FeedTextView(parent), m_text(std::move(text)), m_font(std::move(font)), m_selectable(!containsLinkSyntax(m_text))
{
    setTextInteractionFlags(m_selectable ? Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard
                                         : Qt::LinksAccessibleByMouse);
    build();
}

void InlineText::setMuted(bool muted)
{
    m_muted = muted;
    build();
}

void InlineText::setWebLinksOnly(bool webOnly)
{
    m_webLinksOnly = webOnly;
    build();
}

void InlineText::build()
{
    // The colours are fixed in the character formats below, so a new palette shows only after
    // another build.
    const Tokens tokens = Theme::tokens();
    const QColor ink = m_muted ? tokens.secondary : tokens.primary;
    QTextDocument document;
    document.setDocumentMargin(0);
    document.setDefaultFont(m_font);
    QTextCursor cursor(&document);
    // A 9 pt font gives 12 here; one sized in pixels reports -1, so m_font must carry a point
    // size.
    const RichText::Style style{m_font.pointSizeF() / 0.75, false, ink, tokens, m_webLinksOnly};
    for (const auto& [piece, format] : RichText::inlineRuns(m_text, m_font, ink, {}, style))
        cursor.insertText(piece, format);
    showDocument(document);
}

void InlineText::changeEvent(QEvent* event)
{
    FeedTextView::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        build();
}

QMenu* InlineText::makeMenu(const QPoint& position)
{
    if (m_selectable)
        return FeedTextView::makeMenu(position);
    auto* menu = new QMenu(this);
    QAction* copy = menu->addAction(u"Скопировать текст"_s);
    copy->setObjectName(u"copyText"_s);
    connect(copy, &QAction::triggered, this, [this] { QGuiApplication::clipboard()->setText(m_text); });
    return menu;
}

} // namespace zuvex
