/*
 * Measures items and places them in wrapping rows, and hosts that layout in a small widget. size()
 * and placement() each apply the same wrapping rule, one to answer size questions and the other to
 * set positions, so a change to the break test or the gap has to be made in both or the reserved
 * height no longer fits the rows. Items whose isEmpty() is true take no room in either.
 */
#include "App/Kit/FlowChips.h"

#include "App/Kit/LayoutRows.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zuvex {

QSizeF ChipsLayout::size(const QList<QSizeF>& items, std::optional<qreal> width, qreal spacing)
{
    const qreal w = width.value_or(std::numeric_limits<qreal>::infinity());
    qreal x = 0;
    qreal rowHeight = 0;
    qreal y = 0;
    qreal widest = 0;
    // With widths 40, 50 and 30, a gap of 6 and a width of 100, x goes to 46 and then 102; the
    // third item would end at 132, so it opens a second row, and the reported width is capped at
    // 100.
    for (const QSizeF& item : items) {
        // An item at the start of a row stays there even if it is wider than w; without the x > 0
        // test it would leave an empty row above it.
        if (x > 0 && x + item.width() > w) {
            y += rowHeight + spacing;
            rowHeight = 0;
            x = 0;
        }
        // The gap after every item counts, the last one's too.
        x += item.width() + spacing;
        rowHeight = std::max(rowHeight, item.height());
        widest = std::max(widest, x);
    }
    return {std::min(w, widest), y + rowHeight};
}

QList<QPointF> ChipsLayout::placement(const QList<QSizeF>& items, const QRectF& bounds, qreal spacing)
{
    QList<QPointF> out;
    out.reserve(items.size());
    qreal x = bounds.left();
    qreal y = bounds.top();
    qreal rowHeight = 0;
    for (const QSizeF& item : items) {
        if (x > bounds.left() && x + item.width() > bounds.right()) {
            y += rowHeight + spacing;
            x = bounds.left();
            rowHeight = 0;
        }
        out.append({x, y});
        x += item.width() + spacing;
        rowHeight = std::max(rowHeight, item.height());
    }
    return out;
}

ChipsLayout::ChipsLayout(qreal spacing, QWidget* parent) : QLayout(parent), m_spacing(spacing)
{
    setContentsMargins(0, 0, 0, 0);
}

ChipsLayout::~ChipsLayout()
{
    // The layout owns its items; QLayout's destructor does not free those that a subclass stores.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void ChipsLayout::addItem(QLayoutItem* item)
{
    m_items.append(item);
    invalidate();
}

QLayoutItem* ChipsLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    QLayoutItem* item = m_items.takeAt(index);
    invalidate();
    return item;
}

QList<QSizeF> ChipsLayout::ideals() const
{
    QList<QSizeF> out;
    for (QLayoutItem* item : m_items)
        if (!item->isEmpty())
            out.append(QSizeF(item->sizeHint()));
    return out;
}

QSize ChipsLayout::sizeHint() const
{
    const QSizeF s = size(ideals(), std::nullopt, m_spacing);
    return {int(std::ceil(s.width())), int(std::ceil(s.height()))};
}

QSize ChipsLayout::minimumSize() const
{
    // As narrow as the widest item; the height follows the width it is given.
    qreal widest = 0;
    for (const QSizeF& s : ideals())
        widest = std::max(widest, s.width());
    return {int(std::ceil(widest)), heightForWidth(int(std::ceil(widest)))};
}

int ChipsLayout::heightForWidth(int width) const
{
    return int(std::ceil(size(ideals(), qreal(width), m_spacing).height()));
}

void ChipsLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    QList<QLayoutItem*> shown;
    for (QLayoutItem* item : m_items)
        if (!item->isEmpty())
            shown.append(item);
    // ideals() skips the same items in the same order, so index i means one item in all three
    // lists.
    const QList<QSizeF> sizes = ideals();
    // The right edge of a QRectF is left plus width, so rows break here just where
    // heightForWidth() counted them.
    const QList<QPointF> points = placement(sizes, QRectF(rect), m_spacing);
    for (qsizetype i = 0; i < shown.size(); ++i)
        shown[i]->setGeometry(QRect(points[i].toPoint(), sizes[i].toSize()));
}

FlowChips::FlowChips(QWidget* parent) : QWidget(parent), m_layout(new ChipsLayout(6, this))
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void FlowChips::addWidget(QWidget* widget)
{
    m_layout->addWidget(widget);
}

void FlowChips::clear()
{
    clearRows(m_layout);
}

} // namespace zuvex
