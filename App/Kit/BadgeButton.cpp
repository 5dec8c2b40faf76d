/*
 * Measures and paints a one-line button made of differently styled text pieces. A subclass
 * supplies the pieces through runs() and the background through paintGround(); sizeHint() and
 * paintEvent() each ask for the pieces afresh, so both must walk them with the same spacing.
 */
#include "App/Kit/BadgeButton.h"

#include "App/Kit/Symbols.h"
#include "App/Kit/Theme.h"

#include <QPainter>

#include <cmath>

namespace zuvex {

BadgeButton::BadgeButton(double lead, double trail, QWidget* parent)
    : QAbstractButton(parent), m_lead(lead), m_trail(trail)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    // The fixed policy ties the size to sizeHint(), so a subclass whose pieces change width has to
    // call updateGeometry().
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QFont BadgeButton::symbolFace()
{
    return symbolFont(Theme::caption2Size + 2);
}

QFont BadgeButton::strongFace()
{
    // Qt 6.4 cannot ask for tabular figures; the interface face draws digits of one width.
    return Theme::font(Theme::captionSize, QFont::DemiBold);
}

QFont BadgeButton::captionFace()
{
    return Theme::font(Theme::caption2Size);
}

double BadgeButton::runsWidth(const QList<Run>& runs)
{
    double width = 0;
    // The gap goes before each piece but the first: widths 10, 20 and 30 give 10 + 5 + 20 + 5 + 30
    // = 70, and an empty list gives 0.
    for (qsizetype i = 0; i < runs.size(); ++i)
        width += (i > 0 ? runSpacing : 0) + QFontMetricsF(runs[i].font).horizontalAdvance(runs[i].text);
    return width;
}

QSize BadgeButton::sizeHint() const
{
    return {int(std::ceil(m_lead + runsWidth(runs(Theme::tokens())) + m_trail)), lineHeight};
}

void BadgeButton::paintEvent(QPaintEvent*)
{
    const Tokens t = Theme::tokens();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    paintGround(p, t);
    double x = m_lead;
    for (const Run& run : runs(t)) {
        p.setFont(run.font);
        p.setPen(run.ink);
        const double w = QFontMetricsF(run.font).horizontalAdvance(run.text);
        // The spare point keeps rounding from clipping the last glyph; x advances without it, so
        // the pieces stay where runsWidth() counted them.
        p.drawText(QRectF(x, 0, w + 1, height()), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                   run.text);
        x += w + runSpacing;
    }
}

} // namespace zuvex
