/*
 * Six drawn cells show what a nearly invisible line edit holds. Typing goes into that field, whose
 * user edits pass through `edited`: it filters the text, writes the result back, repaints and
 * signals only when the code differs from the last one seen. Painting reads the field's text and
 * focus afresh, so anything that changes either must ask for a repaint. `setCode` bypasses the
 * filter and sends no signal.
 */
#include "App/Kit/CodeCells.h"

#include "App/Kit/Theme.h"

#include <QEvent>
#include <QLineEdit>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {
constexpr int kCells = 6;
constexpr int kCellWidth = 42;
constexpr int kCellHeight = 52;
constexpr int kSpacing = 8;
constexpr int kMiddle = 4;
constexpr int kRowWidth = kCells * kCellWidth + kCells * kSpacing + kMiddle;  // 5 gaps + 2 around the spacer

// Cells are counted in code points, so a character stored as a surrogate pair takes one cell, not
// two.
QList<uint> codePoints(const QString& text)
{
    return text.toUcs4();
}
} // namespace

CodeCells::Filtered CodeCells::filterInput(const QString& text)
{
    QList<uint> kept;
    // Separators in a paste are skipped rather than ending it: "12 34-5678" keeps "123456" and is
    // complete.
    for (uint c : codePoints(text))
        if (QChar::isNumber(char32_t(c)) && kept.size() < kCells)
            kept.append(c);
    Filtered result;
    result.code = QString::fromUcs4(reinterpret_cast<const char32_t*>(kept.constData()), kept.size());
    result.complete = kept.size() == kCells;
    return result;
}

int CodeCells::activeCell(qsizetype length, bool focused)
{
    if (!focused)
        return -1;
    // The next cell to fill is active; a full code of 6 stays on index 5, as there is no seventh
    // cell.
    return int(std::min<qsizetype>(length, kCells - 1));
}

QString CodeCells::cellText(const QString& code, int index)
{
    const QList<uint> points = codePoints(code);
    if (index < 0 || index >= points.size())
        return {};
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(&points[index]), 1);
}

CodeCells::CodeCells(bool leading, QWidget* parent) : QWidget(parent), m_entry(new QLineEdit(this)), m_leading(leading)
{
    // The hidden field: one point, no frame, nothing of it drawn.
    m_entry->setObjectName(u"code"_s);
    m_entry->setFrame(false);
    m_entry->setGeometry(0, 0, 1, 1);
    QPalette clear = m_entry->palette();
    for (const auto role : {QPalette::Base, QPalette::Text, QPalette::Highlight, QPalette::HighlightedText})
        clear.setColor(role, Qt::transparent);
    m_entry->setPalette(clear);
    m_entry->setAttribute(Qt::WA_MacShowFocusRect, false);
    // The active border depends on the field's focus, whose changes reach this widget only through
    // the filter.
    m_entry->installEventFilter(this);
    m_entry->setAccessibleName(u"Код"_s);
    setFocusProxy(m_entry);
    setSizePolicy(leading ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(m_entry, &QLineEdit::textEdited, this, &CodeCells::edited);
}

QString CodeCells::code() const
{
    return m_entry->text();
}

void CodeCells::setCode(const QString& code)
{
    m_entry->setText(code);
    // Remembered as already seen, so a seventh digit typed after a full code set here signals
    // nothing.
    m_shown = code;
    update();
}

void CodeCells::edited(const QString& text)
{
    const Filtered f = filterInput(text);
    // Writing the result back is no edit of the user's, so the rule runs once per change and
    // a paste of more digits than cells completes once.
    if (f.code != text)
        m_entry->setText(f.code);
    update();
    // Digits typed or pasted into full cells are cut away again: the same code is not sent twice.
    if (f.code == m_shown)
        return;
    m_shown = f.code;
    Q_EMIT codeChanged(f.code);
    if (f.complete)
        Q_EMIT completed();
}

QSize CodeCells::sizeHint() const
{
    return {kRowWidth, kCellHeight};
}

int CodeCells::rowLeft() const
{
    // A row centred in 400 points starts at 48; in less than 304 it starts at 0 and runs over the
    // right edge.
    return m_leading ? 0 : std::max(0, (width() - kRowWidth) / 2);
}

QRect CodeCells::cellRect(int index) const
{
    int x = rowLeft() + index * (kCellWidth + kSpacing);
    // The middle gap is 8 + 4 + 8: cell 2 ends at 142, cell 3 starts at 162, and cell 5 ends at
    // 304, which is `kRowWidth`.
    if (index > 2)
        x += kMiddle + kSpacing;
    return {x, (height() - kCellHeight) / 2, kCellWidth, kCellHeight};
}

void CodeCells::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Tokens t = Theme::tokens();
    const QString code = m_entry->text();
    const int active = activeCell(codePoints(code).size(), m_entry->hasFocus());
    p.setFont(Theme::monospace(22, QFont::DemiBold));
    for (int i = 0; i < kCells; ++i) {
        const QRectF r = QRectF(cellRect(i));
        p.setPen(Qt::NoPen);
        p.setBrush(t.faint);
        p.drawRoundedRect(r, 12, 12);
        p.setPen(QPen(i == active ? t.accent : t.line, 1));
        p.setBrush(Qt::NoBrush);
        // Half a point inwards keeps the one-point border wholly inside the cell.
        p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 11.5, 11.5);
        p.setPen(t.primary);
        p.drawText(r, Qt::AlignCenter, cellText(code, i));
    }
}

void CodeCells::mousePressEvent(QMouseEvent*)
{
    // The field covers a single point, so clicks on the cells land here and are passed on as
    // focus.
    m_entry->setFocus(Qt::MouseFocusReason);
}

void CodeCells::showEvent(QShowEvent*)
{
    m_entry->setFocus(Qt::OtherFocusReason);
}

bool CodeCells::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_entry && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update();
    return QWidget::eventFilter(watched, event);
}

} // namespace zuvex
