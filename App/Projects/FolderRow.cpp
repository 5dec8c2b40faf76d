/*
 * Lays out one clickable row and keeps its gaps right as optional parts come and go. The
 * constructor decides which parts exist and records in m_afterTitle the gap that follows the title
 * or help mark; setCount then moves that gap between the count and the trailing text. Clicks,
 * focus and background come from NavCard.
 */
#include "App/Projects/FolderRow.h"

#include "App/Kit/HelpMark.h"
#include "App/Kit/KitLabel.h"
#include "App/Kit/Symbols.h"
#include "App/Kit/Theme.h"

#include <QHBoxLayout>
#include <QPainter>

#include <cmath>

using namespace Qt::StringLiterals;

namespace zuvex {

//! Trailing text that gives way first, shortened in the middle.
class FolderRow::Trailing final : public QWidget
{
public:
    explicit Trailing(QString text) : m_text(std::move(text))
    {
        setFont(Theme::font(Theme::calloutSize));
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    }
    QString shown() const
    {
        // Measures against contentsRect, so the left margin that setCount uses as a gap is not
        // available to the text.
        return QFontMetricsF(font()).elidedText(m_text, Qt::ElideMiddle, contentsRect().width());
    }
    QSize sizeHint() const override
    {
        const int left = contentsMargins().left();
        // Rounded up with one unit to spare, so text given its full hint is not shortened by a
        // rounding error.
        return {left + int(std::ceil(QFontMetricsF(font()).horizontalAdvance(m_text))) + 1, QFontMetrics(font()).height()};
    }
    // Lets the layout squeeze the text down to 24 units beyond its margin, whatever its length.
    QSize minimumSizeHint() const override { return {contentsMargins().left() + 24, QFontMetrics(font()).height()}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(Theme::tokens().tertiary);
        painter.setFont(font());
        painter.drawText(contentsRect(), Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, shown());
    }

private:
    QString m_text;
};

FolderRow::FolderRow(const QString& symbol, const QString& title, std::optional<qint64> count,
                     std::optional<QString> trailing, std::optional<Hint> hint, QWidget* parent)
    : NavCard(parent)
    , m_title(new KitLabel(title, Theme::font(Theme::bodySize)))
    , m_count(new KitLabel(QString(), Theme::font(Theme::calloutSize), KitLabel::Ink::tertiary))
{
    setObjectName(u"folderRow"_s);
    setAccessibleName(title);
    setFixedHeight(44);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 0, 12, 0);
    // The gaps are set one by one: the help mark's circle sits 4 points inside its hit area, so the
    // gaps beside it are measured to the circle; an item that may hide carries its gap as its margin.
    row->setSpacing(0);
    auto* icon = new KitLabel(symbol, symbolFont(16), KitLabel::Ink::accent);
    icon->setFixedWidth(20);
    icon->setAlignment(Qt::AlignCenter);
    row->addWidget(icon);
    row->addSpacing(gap);
    m_title->setMaxLines(1);
    m_title->setObjectName(u"rowTitle"_s);
    // The title keeps its width; the trailing text gives way first.
    m_title->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    row->addWidget(m_title);
    if (hint) {
        row->addSpacing(markGap);
        row->addWidget(new HelpMark(hintTitle(*hint), hintText(*hint)));
        // After a help mark the next gap is 10 - 4 = 6; without one it stays at 10.
        m_afterTitle = markGap;
    }
    // With no trailing text, a stretch pushes the count to the right edge. The count then no
    // longer stands beside the help mark, so the full gap applies again.
    if (!trailing) {
        row->addStretch(1);
        m_afterTitle = gap;
    }
    m_count->setObjectName(u"rowCount"_s);
    m_count->setContentsMargins(m_afterTitle, 0, 0, 0);
    row->addWidget(m_count);
    if (trailing) {
        m_trailing = new Trailing(*trailing);
        row->addWidget(m_trailing, 1);
    }
    row->addSpacing(gap);
    auto* chevron = new KitLabel(symbolGlyph(u"chevron.right"), symbolFont(Theme::captionSize + 2),
                                 KitLabel::Ink::tertiary);
    row->addWidget(chevron);
    // Runs after the labels are added, since addWidget is what makes them children of this row.
    // OR-ing keeps each label's horizontal alignment.
    for (QLabel* label : findChildren<QLabel*>())
        label->setAlignment(label->alignment() | Qt::AlignVCenter);
    // Has to follow the creation of m_trailing and the final value of m_afterTitle, as it uses
    // both.
    setCount(count);
}

void FolderRow::setTitle(const QString& title)
{
    m_title->setText(title);
    setAccessibleName(title);
}

void FolderRow::setCount(std::optional<qint64> count)
{
    m_count->setText(count ? QString::number(*count) : QString());
    m_count->setVisible(count.has_value());
    // A hidden count takes its margin away with it, so the trailing text must carry the gap after
    // the title. Beside a help mark its margin is 10 with a count and 6 without.
    if (m_trailing)
        m_trailing->setContentsMargins(count ? gap : m_afterTitle, 0, 0, 0);
}

QString FolderRow::title() const
{
    return m_title->text();
}

QString FolderRow::countText() const
{
    // An absent count hides the label, whereas a count of zero is shown as "0".
    return m_count->isVisibleTo(this) ? m_count->text() : QString();
}

QString FolderRow::shownTrailing() const
{
    return m_trailing ? m_trailing->shown() : QString();
}

} // namespace zuvex
