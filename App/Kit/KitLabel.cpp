#include "App/Kit/KitLabel.h"

#include "App/Kit/Theme.h"

#include <QPainter>
#include <QScreen>
#include <QTextLayout>

#include <cmath>

namespace zuvex {

KitLabel::KitLabel(const QString& text, const QFont& font, Ink ink, QWidget* parent)
    : QLabel(parent), m_ink(ink)
{
    setTextFormat(Qt::PlainText);
    setText(text);
    setFont(font);
    setWordWrap(true);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void KitLabel::setInk(Ink ink)
{
    m_ink = ink;
    update();
}

void KitLabel::setStateInk(std::optional<Ink> ink, double opacity)
{
    if (ink == m_stateInk && opacity == m_stateOpacity)
        return;
    m_stateInk = ink;
    m_stateOpacity = opacity;
    update();
}

QColor KitLabel::colorOf(Ink ink)
{
    const Tokens t = Theme::tokens();
    switch (ink) {
    case Ink::primary: return t.primary;
    case Ink::secondary: return t.secondary;
    case Ink::tertiary: return t.tertiary;
    case Ink::accent: return t.accent;
    case Ink::accentInk: return t.accentInk;
    case Ink::danger: return t.danger;
    case Ink::ok: return t.ok;
    case Ink::warning: return t.orange;
    }
    return t.primary;
}

QColor KitLabel::shownColor() const
{
    if (m_stateInk)
        return withOpacity(colorOf(*m_stateInk), m_stateOpacity);
    return colorOf(m_ink);
}

void KitLabel::setMaxLines(int lines)
{
    m_maxLines = lines;
    updateGeometry();
    update();
}

namespace {

// No glyph of a text font is narrower than this many pixels: a line holds at most its width over
// it in characters (marks and joiners of no width aside, which the cut only makes a little early).
constexpr qsizetype narrowestGlyph = 2;
// A wrapping label asks for no more width than a column of this many average characters.
constexpr int columnChars = 80;

} // namespace

QStringList KitLabel::shownLines(int width) const
{
    QStringList lines;
    const QFontMetricsF metrics(font());
    const QString& all = text();
    width = std::max(1, width);
    // With a cut, only as much text is laid out as the kept lines can hold, however long it is.
    const qsizetype perLine = qsizetype(width) / narrowestGlyph + 2;
    bool more = false;
    qsizetype from = 0;
    while (from <= all.size()) {
        // The line break is looked for only as far as the kept lines reach.
        const qsizetype room = m_maxLines > 0 ? (m_maxLines + 1 - lines.size()) * perLine : all.size() - from;
        const qsizetype found = QStringView(all).mid(from, room + 1).indexOf(u'\n');
        const qsizetype to = found >= 0 ? from + found : std::min(all.size(), from + room + 1);
        qsizetype length = to - from;
        if (length > room) {
            length = room;
            more = true;
        }
        const QString paragraph = all.mid(from, length);
        QTextLayout layout(paragraph, font());
        // A word wider than the label breaks rather than running out of it.
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            lines.append(paragraph.mid(line.textStart(), line.textLength()));
            if (m_maxLines > 0 && lines.size() > m_maxLines) {
                // Whatever follows the lines taken is cut too.
                if (line.textStart() + line.textLength() < paragraph.size() || to < all.size())
                    more = true;
                break;
            }
        }
        layout.endLayout();
        if (m_maxLines > 0 && lines.size() > m_maxLines)
            break;
        // The rest of a paragraph cut short comes after everything laid out.
        if (more)
            break;
        from = to + 1;
    }
    if (m_maxLines > 0 && lines.size() > m_maxLines) {
        // The last kept line ends with an ellipsis standing for everything cut.
        QStringList rest = lines.mid(m_maxLines - 1);
        for (QString& piece : rest)
            piece = piece.trimmed();
        lines = lines.first(m_maxLines - 1);
        QString last = metrics.elidedText(rest.join(u' '), Qt::ElideRight, width);
        if (more && !last.endsWith(u'…'))
            last = metrics.elidedText(last.trimmed() + u'…', Qt::ElideRight, width);
        lines.append(last);
    } else if (more && !lines.isEmpty()) {
        // The kept lines hold all that was laid out, yet text was left out: the ellipsis says so.
        lines.last() = metrics.elidedText(lines.last().trimmed() + u'…', Qt::ElideRight, width);
    }
    return lines;
}

int KitLabel::heightForWidth(int width) const
{
    const QMargins m = contentsMargins();
    return int(std::ceil(QFontMetricsF(font()).lineSpacing() * shownLines(width - m.left() - m.right()).size()))
         + m.top() + m.bottom();
}

QSize KitLabel::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // The width a line would take, up to a reading column (a label that never wraps: up to its
    // screen), measured on no more text than fills it.
    const QScreen* shown = screen();
    const qreal column = wordWrap() ? metrics.averageCharWidth() * columnChars
                                    : qreal(shown ? shown->availableGeometry().width() : 4096);
    const qsizetype measured = qsizetype(std::ceil(column)) / narrowestGlyph + 2;
    const QString& all = text();
    qreal width = 0;
    for (qsizetype from = 0; from <= all.size() && width < column;) {
        const QStringView head = QStringView(all).mid(from, measured);
        const qsizetype found = head.indexOf(u'\n');
        width = std::max(width, metrics.horizontalAdvance((found >= 0 ? head.first(found) : head).toString()));
        // A line longer than the column ends the measure: the column is the most asked for.
        if (found < 0)
            break;
        from += found + 1;
    }
    width = std::min(width, column);
    const QMargins m = contentsMargins();
    const int w = int(std::ceil(width)) + 1 + m.left() + m.right();
    return {w, heightForWidth(w)};
}

QSize KitLabel::minimumSizeHint() const
{
    return {std::min(sizeHint().width(), 40), QFontMetrics(font()).height()};
}

void KitLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(shownColor());
    p.setFont(font());
    const QRect area = contentsRect();
    const qreal step = QFontMetricsF(font()).lineSpacing();
    qreal y = area.top();
    const QStringList lines = shownLines(area.width());
    const qreal total = step * lines.size();
    if (alignment() & Qt::AlignVCenter)
        y += (area.height() - total) / 2;
    for (const QString& line : lines) {
        p.drawText(QRectF(area.left(), y, area.width(), step), int(alignment() & Qt::AlignHorizontal_Mask) | Qt::TextSingleLine, line);
        y += step;
    }
}

} // namespace zuvex
