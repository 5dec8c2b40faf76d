#include "App/Kit/KitLabel.h"

#include "App/Kit/Theme.h"

#include <QPainter>
#include <QTextLayout>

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

void KitLabel::setCustomColor(std::optional<QColor> color)
{
    m_customColor = std::move(color);
    update();
}

void KitLabel::setMaxLines(int lines)
{
    m_maxLines = lines;
    updateGeometry();
    update();
}

QStringList KitLabel::shownLines(int width) const
{
    QStringList lines;
    const QFontMetricsF metrics(font());
    for (const QString& paragraph : text().split(u'\n')) {
        QTextLayout layout(paragraph, font());
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(std::max(1, width));
            lines.append(paragraph.mid(line.textStart(), line.textLength()));
            if (m_maxLines > 0 && lines.size() > m_maxLines)
                break;
        }
        layout.endLayout();
        if (m_maxLines > 0 && lines.size() > m_maxLines)
            break;
    }
    if (m_maxLines > 0 && lines.size() > m_maxLines) {
        // The last kept line ends with an ellipsis standing for everything cut.
        QStringList rest = lines.mid(m_maxLines - 1);
        for (QString& piece : rest)
            piece = piece.trimmed();
        lines = lines.first(m_maxLines - 1);
        lines.append(metrics.elidedText(rest.join(u' '), Qt::ElideRight, width));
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
    qreal width = 0;
    for (const QString& line : text().split(u'\n'))
        width = std::max(width, metrics.horizontalAdvance(line));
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
    const Tokens t = Theme::tokens(this);
    if (m_customColor)
        p.setPen(*m_customColor);
    else
        p.setPen(m_ink == Ink::primary ? t.primary : m_ink == Ink::secondary ? t.secondary : m_ink == Ink::tertiary ? t.tertiary : t.accent);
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
