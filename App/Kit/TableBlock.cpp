/*
 * Lays out a table as one grid of text cells and paints the header fill, the row lines and the
 * outline beneath them. The constructor fills the grid; paintEvent then asks the laid-out cells
 * where each row starts, so the painting follows whatever heights the wrapped text gave the rows.
 */
#include "App/Kit/TableBlock.h"

#include "App/Kit/InlineText.h"
#include "App/Kit/Theme.h"

#include <QGridLayout>
#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;

namespace zuvex {

// The header decides the number of columns: a shorter row is filled up with empty cells, and
// whatever a longer row has beyond the header is dropped. m_rows counts the header too, so three
// body rows make 4.
TableBlock::TableBlock(QStringList header, QList<QStringList> rows, QWidget* parent, bool webLinksOnly)
    : QFrame(parent), m_grid(new QGridLayout(this)), m_rows(int(rows.size()) + 1)
{
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setSpacing(0);
    const auto cell = [&](const QString& text, bool head, int row, int column) {
        auto* view = new InlineText(text, Theme::font(Theme::calloutSize, head ? QFont::DemiBold : QFont::Normal));
        view->setObjectName(u"cell%1x%2"_s.arg(row).arg(column));
        if (webLinksOnly)
            view->setWebLinksOnly(true);
        view->setPadding({12, 7, 12, 7});
        // The cell was created without a parent; adding it to the grid makes this frame its owner.
        m_grid->addWidget(view, row, column);
    };
    for (int c = 0; c < header.size(); ++c) {
        cell(header[c], true, 0, c);
        m_grid->setColumnStretch(c, 1);
    }
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < header.size(); ++c)
            cell(rows[r].value(c), false, r + 1, c);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void TableBlock::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Tokens t = Theme::tokens();
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 8, 8);
    p.setClipPath(clip);
    // Where the rows stand comes from the cells themselves: the grid's cellRect knows nothing of
    // rows sized by height-for-width, as these are.
    const auto rowTop = [&](int row) {
        // A row without a cell in column 0, as under an empty header, counts as starting at the
        // bottom edge.
        const QLayoutItem* item = m_grid->itemAtPosition(row, 0);
        return item && item->widget() ? item->widget()->geometry().top() : height();
    };
    p.fillRect(QRect(0, 0, width(), m_rows > 1 ? rowTop(1) : height()), t.faint);
    p.setPen(QPen(t.line, 1));
    for (int r = 1; r < m_rows; ++r) {
        const int y = rowTop(r);
        // Half a pixel down, the one-pixel pen fills exactly one row of pixels instead of smearing
        // over two.
        p.drawLine(QPointF(0, y + 0.5), QPointF(width(), y + 0.5));
    }
    // The outline is drawn unclipped so that the clip's edge cannot eat into it. Its radius
    // shrinks with the inset, from 8 to 7.5, to keep the corners concentric.
    p.setClipping(false);
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 7.5, 7.5);
}

} // namespace zuvex
