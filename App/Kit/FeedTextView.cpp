/*
 * Shows a rich-text document as a read-only, selectable widget that takes its size from its text
 * and leaves scrolling to the views around it. Layout asks for a size hint or a height for a
 * width; both go to a measurer that lays out a private clone, so that measuring never reflows the
 * document on screen. The measurer caches its results until it is given another document. Link
 * clicks, wheel turns and the context menu are handled here instead of by the text browser.
 */
#include "App/Kit/FeedTextView.h"

#include "App/Kit/RichText.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QCoreApplication>
#include <QWheelEvent>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QMenu>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace zuvex {

// Rounds to the nearest half point, so that close widths share one cache entry: 100.3 doubles to
// 200.6, rounds to 201 and gives 100.5.
double TextMeasure::roundedWidth(double width)
{
    return std::round(2 * width) / 2;
}

// A missing, infinite or under 40 proposal gets the natural size, except that exactly 0 keeps
// width 0 with the natural height. With `hug`, a proposal of 300 for text 120 wide gives 120;
// without it, 300.
QSizeF TextMeasure::fit(TextMeasure& measure, std::optional<double> proposal, bool hug)
{
    if (proposal && std::isfinite(*proposal) && *proposal >= 40) {
        const QSizeF m = measure.size(*proposal);
        return {hug ? std::min(*proposal, m.width()) : *proposal, m.height()};
    }
    const QSizeF n = measure.natural();
    return {proposal && *proposal == 0 ? 0.0 : n.width(), n.height()};
}

void TextMeasure::setDocument(const QTextDocument* document)
{
    // Documents are compared by address only, so content replaced at the same address is not
    // noticed unless null is passed in between.
    if (document == m_source && m_copy)
        return;
    m_source = document;
    m_copy.reset(document ? document->clone() : nullptr);
    m_sizes.clear();
    m_natural.reset();
}

QSizeF TextMeasure::measure(double width)
{
    if (!m_copy)
        return {};
    m_copy->setTextWidth(width);
    const QSizeF used = m_copy->documentLayout()->documentSize();
    qreal usedWidth = 0;
    // Takes the widest laid-out line, including its indent, because the document's own width can
    // follow the width it was given. The extra point after rounding up leaves room for the longest
    // line.
    for (QTextBlock b = m_copy->begin(); b.isValid(); b = b.next()) {
        const QTextLayout* layout = b.layout();
        for (int i = 0; i < layout->lineCount(); ++i)
            usedWidth = std::max(usedWidth, layout->position().x() + layout->lineAt(i).x() + layout->lineAt(i).naturalTextWidth());
    }
    return {std::ceil(usedWidth) + 1, std::ceil(used.height())};
}

QSizeF TextMeasure::natural()
{
    // The huge width leaves ordinary text broken only at its hard breaks.
    if (!m_natural)
        m_natural = measure(100000);
    return *m_natural;
}

QSizeF TextMeasure::size(double width)
{
    const double k = roundedWidth(width);
    if (const auto it = m_sizes.find(k); it != m_sizes.end())
        return it->second;
    // Widths under 40 are laid out at 40 but stored under their own key.
    const QSizeF s = measure(std::max(k, 40.0));
    m_sizes.emplace(k, s);
    return s;
}

FeedTextView::FeedTextView(QWidget* parent) : QTextBrowser(parent)
{
    setReadOnly(true);
    // The browser must not navigate by itself; a click still emits `anchorClicked`, and the
    // handler below opens only targets that pass the link check.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard | Qt::LinksAccessibleByMouse);
    // Selectable, never editable: no caret.
    setCursorWidth(0);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setContentsMargins(0, 0, 0, 0);
    setViewportMargins(0, 0, 0, 0);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setUndoRedoEnabled(false);
    document()->setDocumentMargin(0);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        const QString target = url.toString(QUrl::FullyEncoded);
        if (!RichText::isOpenableLink(target))
            return;
        QDesktopServices::openUrl(url);
        Q_EMIT linkOpened(url);
    });
}

void FeedTextView::setHug(bool hug)
{
    m_hug = hug;
    setSizePolicy([&] {
        QSizePolicy policy(hug ? QSizePolicy::Maximum : QSizePolicy::Preferred, QSizePolicy::Preferred);
        // A newly built policy has height-for-width off, so it must be set again or layouts stop
        // asking for the wrapped height.
        policy.setHeightForWidth(true);
        return policy;
    }());
    updateGeometry();
}

void FeedTextView::showDocument(const QTextDocument& source)
{
    QTextDocument* shown = source.clone(this);
    shown->setUndoRedoEnabled(false);
    shown->setDocumentMargin(0);
    // The previous document, a child of this view, is deleted by setDocument.
    setDocument(shown);
    // Passing null first drops the cached sizes and forces a new clone even if the address matches
    // the last one measured.
    m_measure.setDocument(nullptr);
    m_measure.setDocument(shown);
    updateGeometry();
}

void FeedTextView::copyMessage()
{
    QGuiApplication::clipboard()->setText(m_copyAll.value_or(toPlainText()));
}

int FeedTextView::heightForWidth(int width) const
{
    m_measure.setDocument(document());
    const QMargins m = viewportMargins();
    // Margins are taken off before measuring and added back after. The measured height is already
    // rounded up, so the cast to int cuts nothing.
    return int(TextMeasure::fit(m_measure, double(width - m.left() - m.right()), m_hug).height()) + m.top() + m.bottom();
}

QSize FeedTextView::sizeHint() const
{
    m_measure.setDocument(document());
    const QSizeF n = m_measure.natural();
    const QMargins m = viewportMargins();
    return {int(n.width()) + m.left() + m.right(), int(n.height()) + m.top() + m.bottom()};
}

QSize FeedTextView::minimumSizeHint() const
{
    return {0, 0};
}

QVariant FeedTextView::loadResource(int, const QUrl&)
{
    // Nothing outside the text itself is ever fetched or read.
    return {};
}

void FeedTextView::wheelEvent(QWheelEvent* event)
{
    // The text never scrolls itself: the nearest scrolling view around it gets the wheel.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) {
            // The position is mapped anew because the receiving viewport has its own coordinates.
            // The copy may live on the stack, since `sendEvent` delivers it before returning.
            QWheelEvent copy(area->viewport()->mapFromGlobal(event->globalPosition()), event->globalPosition(),
                             event->pixelDelta(), event->angleDelta(), event->buttons(), event->modifiers(),
                             event->phase(), event->inverted(), event->source());
            QCoreApplication::sendEvent(area->viewport(), &copy);
            event->accept();
            return;
        }
    event->ignore();
}

QMenu* FeedTextView::makeMenu(const QPoint& position)
{
    QMenu* menu = createStandardContextMenu(position);
    if (!menu)
        menu = new QMenu(this);
    if (m_copyAll) {
        // Gives null for an empty menu, and inserting before null appends, so both cases work.
        QAction* first = menu->actions().value(0);
        auto* copy = new QAction(u"Скопировать сообщение"_s, menu);
        copy->setObjectName(u"copyMessage"_s);
        connect(copy, &QAction::triggered, this, &FeedTextView::copyMessage);
        menu->insertAction(first, copy);
        menu->insertSeparator(first);
    }
    return menu;
}

void FeedTextView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = makeMenu(event->pos());
    // `popup` returns at once, so the menu has to delete itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void FeedTextView::resizeEvent(QResizeEvent* event)
{
    QTextBrowser::resizeEvent(event);
    // Resizing can move the scroll position; going back to 0 keeps the first line at the top.
    verticalScrollBar()->setValue(0);
}

} // namespace zuvex
