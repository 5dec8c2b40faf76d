/*
 * Shows a Markdown text as a column of widgets. rebuild() takes the blocks from the block cache,
 * segments() groups them, and each group becomes one widget in the layout. The widgets receive the
 * text, size and link mode when they are built, so a change of text or link mode clears the rows
 * and builds them again. MarkdownDocument puts one such view on a page inside a scroll area.
 */
#include "App/Kit/MarkdownView.h"

#include "App/Kit/CodeBlockView.h"
#include "App/Kit/Divider.h"
#include "App/Kit/LayoutRows.h"
#include "App/Kit/SelectableText.h"
#include "App/Kit/TableBlock.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace zuvex {

QList<MarkdownView::Segment> MarkdownView::segments(const QList<MarkdownBlock>& blocks)
{
    // Source order is kept: paragraph, list, code, paragraph gives a text segment of two blocks, a
    // block segment, then a text segment of one. No blocks give no segments.
    QList<Segment> result;
    QList<MarkdownBlock> run;
    for (const MarkdownBlock& block : blocks) {
        switch (block.kind) {
        case MarkdownBlock::Kind::code:
        case MarkdownBlock::Kind::table:
        case MarkdownBlock::Kind::rule:
            // The pending run must go out before the block that ends it. The exchange leaves the
            // run empty, so two code blocks in a row put no empty text segment between them.
            if (!run.isEmpty())
                result.append({Segment::Kind::text, std::exchange(run, {})});
            result.append({Segment::Kind::block, {block}});
            break;
        default:
            run.append(block);
        }
    }
    // A run that reaches the end of the list has no later block to flush it.
    if (!run.isEmpty())
        result.append({Segment::Kind::text, run});
    return result;
}

MarkdownView::MarkdownView(QString text, double size, bool document, QWidget* parent)
    : QWidget(parent), m_text(std::move(text)), m_size(size), m_document(document), m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(document ? 12 : 8);
    rebuild();
}

void MarkdownView::setText(QString text)
{
    if (text == m_text)
        return;
    m_text = std::move(text);
    rebuild();
}

void MarkdownView::rebuild()
{
    clearRows(m_layout);
    const QList<Segment> parts = segments(MarkdownBlock::parseCached(m_text));
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const Segment& segment = parts[i];
        QWidget* view = nullptr;
        if (segment.kind == Segment::Kind::text) {
            SelectableText::Settings settings;
            settings.size = m_size;
            settings.document = m_document;
            settings.copyAll = m_text;
            settings.webLinksOnly = m_webLinksOnly;
            // The index tells apart the segments of one text: for the text "a", segment 0 gives
            // "0|a" and segment 1 gives "1|a".
            view = new SelectableText(RichText::Content::markdown(segment.blocks),
                                      QString::number(i) + u'|' + m_text, settings, this);
        } else {
            // segments() puts exactly one block here, and only of the kinds code, table and rule,
            // so the last branch below is the rule.
            const MarkdownBlock& block = segment.blocks.constFirst();
            if (block.kind == MarkdownBlock::Kind::table)
                view = new TableBlock(block.header, block.rows, this, m_webLinksOnly);
            else if (block.kind == MarkdownBlock::Kind::code)
                view = new CodeBlockView(block.text, block.language, this);
            else {
                view = new Divider(Qt::Horizontal, m_document ? 6 : 2, this);
                view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            }
        }
        view->setObjectName(u"segment%1"_s.arg(i));
        m_layout->addWidget(view);
    }
}

void MarkdownView::setWebLinksOnly(bool webOnly)
{
    if (m_webLinksOnly == webOnly)
        return;
    m_webLinksOnly = webOnly;
    rebuild();
}

MarkdownDocument::MarkdownDocument(QString text, QWidget* parent)
    : QScrollArea(parent), m_view(new MarkdownView(std::move(text), 14.5, true))
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setWidgetResizable(true);
    auto* page = new QWidget;
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(28, 24, 28, 24);
    m_view->setMaximumWidth(760);
    auto* column = new QVBoxLayout;
    column->addWidget(m_view);
    column->addStretch(1);
    row->addLayout(column, 1);
    row->addStretch(0);
    m_view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The scroll area takes ownership of the page, and with it of the view, which was created
    // without a parent and joined the page through the layouts.
    setWidget(page);
}

} // namespace zuvex
