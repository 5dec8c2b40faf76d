/*
 * Draws a row of options of which one is selected, marked by a pill that slides to its segment.
 * Mouse and arrow keys go through choose, which stores the value with setSelection and then emits
 * selectionChanged; calling setSelection directly emits no such signal. The selection is kept as a
 * value, and its index is looked up when needed. Painting, hit testing and the pill's target all
 * take their geometry from segmentRect, so they agree at any width.
 */
#include "App/Kit/Segmented.h"

#include "App/Kit/SegmentedAccessible.h"
#include "App/Kit/Theme.h"
#include "App/Kit/ZuvexStyle.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace zuvex {

namespace {
// The inset surrounds the segments and the spacing separates them. The height is that of a
// segment, so the widget is 28 + 2 * 2 = 32 high.
constexpr qreal kInset = 2;
constexpr qreal kSpacing = 2;
constexpr qreal kHeight = 28;
} // namespace

Segmented::Segmented(QList<Option> options, bool stretch, QWidget* parent)
    : QWidget(parent), m_options(std::move(options)), m_stretch(stretch)
{
    // A static local runs its initializer once, so the accessibility factory is installed with the
    // first control and not again for later ones.
    static const bool accessible = (QAccessible::installFactory(&segmentedAccessible), true);
    Q_UNUSED(accessible);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(stretch ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The slide stands for the spring of 0.2 s: ease-out over the same time.
    m_slide.setDuration(200);
    m_slide.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_pill = v.toRectF();
        update();
    });
}

// With duplicate values the first option wins; -1 means that no option has this value.
int Segmented::selectedIndex(const QList<Option>& options, const QVariant& value)
{
    for (int i = 0; i < options.size(); ++i)
        if (options[i].value == value)
            return i;
    return -1;
}

void Segmented::setSelection(const QVariant& value)
{
    // Validity is compared as well, so that having no selection does not count as equal to a real
    // value.
    if (m_selection == value && m_selection.isValid() == value.isValid())
        return;
    m_selection = value;
    // A hidden control places the pill at once, as nobody would see it slide.
    movePill(isVisible());
    update();
    if (QAccessible::isActive()) {
        QAccessibleEvent changed(this, QAccessible::ValueChanged);
        QAccessible::updateAccessibility(&changed);
    }
}

// Shrinks a title that is too wide, but to no less than 0.8, and then cuts it with an ellipsis. A
// title 100 wide in 90 is scaled to 0.9; in 60 it is scaled to 0.8 and cut. The half unit of slack
// keeps a title scaled to fit from being cut over rounding.
std::pair<QString, qreal> Segmented::shownTitle(const QString& title, bool selected, qreal width)
{
    QFont font = fontFor(selected);
    const qreal natural = QFontMetricsF(font).horizontalAdvance(title);
    if (natural <= width || natural <= 0)
        return {title, 1.0};
    const qreal scale = std::max<qreal>(0.8, width / natural);
    font.setPointSizeF(font.pointSizeF() * scale);
    return {QFontMetricsF(font).elidedText(title, Qt::ElideRight, width + 0.5), scale};
}

QFont Segmented::fontFor(bool selected)
{
    return Theme::font(13, selected ? QFont::DemiBold : QFont::Normal);
}

qreal Segmented::naturalWidth(int index) const
{
    // Must match the padding in paintEvent: with less here, a title at its natural width would be
    // squeezed.
    const qreal pad = m_stretch ? 8 : 14;
    // Measured in the heavier weight, so the choice moving never changes the width.
    return QFontMetricsF(fontFor(true)).horizontalAdvance(m_options[index].title) + 2 * pad;
}

QSize Segmented::sizeHint() const
{
    qreal width = 2 * kInset + kSpacing * std::max<qsizetype>(0, m_options.size() - 1);
    for (int i = 0; i < m_options.size(); ++i)
        width += naturalWidth(i);
    // Rounding up keeps the segments from falling short of their natural widths by a fraction.
    return {int(std::ceil(width)), int(kHeight + 2 * kInset)};
}

QSize Segmented::minimumSizeHint() const
{
    // A stretching control may shrink to 24 per segment, for three options 4 + 72 = 76 wide;
    // otherwise the full natural size is the minimum.
    return m_stretch ? QSize(int(2 * kInset + m_options.size() * 24), int(kHeight + 2 * kInset)) : sizeHint();
}

QRectF Segmented::segmentRect(int index) const
{
    if (index < 0 || index >= m_options.size())
        return {};
    // What is left for segments after insets and gaps. Stretched segments share it equally: 208
    // wide with three options leaves 200, so each gets 66.7. Others keep their natural width and
    // shrink in proportion when short of room, 90 for 120 giving a factor of 0.75, but do not
    // grow.
    const qreal inner = width() - 2 * kInset - kSpacing * std::max<qsizetype>(0, m_options.size() - 1);
    qreal x = kInset;
    qreal natural = 0;
    for (int i = 0; i < m_options.size(); ++i)
        natural += naturalWidth(i);
    for (int i = 0; i < index; ++i)
        x += (m_stretch ? inner / m_options.size() : naturalWidth(i) * std::min<qreal>(1, inner / natural)) + kSpacing;
    const qreal w = m_stretch ? inner / m_options.size() : naturalWidth(index) * std::min<qreal>(1, inner / natural);
    return {x, kInset, w, height() - 2 * kInset};
}

void Segmented::movePill(bool animated)
{
    const int index = selectedIndex(m_options, m_selection);
    const QRectF target = segmentRect(index);
    // The slide is stopped first, or its next step would overwrite the pill set below.
    m_slide.stop();
    if (!animated || index < 0 || m_pill.isEmpty()) {
        m_pill = target;
        update();
        return;
    }
    // Starting from the pill's present place lets a new choice in mid-slide carry on smoothly.
    m_slide.setStartValue(m_pill);
    m_slide.setEndValue(target);
    m_slide.start();
}

void Segmented::resizeEvent(QResizeEvent*)
{
    // Segment positions depend on the width, so the pill jumps to its new place instead of
    // trailing behind.
    movePill(false);
}

void Segmented::choose(int index)
{
    if (index < 0 || index >= m_options.size())
        return;
    const QVariant value = m_options[index].value;
    // The selection is stored before the signal, so receivers already see the new state. The
    // signal also goes out when the value was selected before.
    setSelection(value);
    Q_EMIT selectionChanged(value);
}

void Segmented::mousePressEvent(QMouseEvent* event)
{
    for (int i = 0; i < m_options.size(); ++i)
        if (segmentRect(i).contains(event->position())) {
            choose(i);
            return;
        }
}

void Segmented::keyPressEvent(QKeyEvent* event)
{
    const int current = selectedIndex(m_options, m_selection);
    if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) {
        const int step = event->key() == Qt::Key_Left ? -1 : 1;
        // Without a selection either arrow picks the first option; at the ends the index stays put
        // and does not wrap round.
        choose(std::clamp(current < 0 ? 0 : current + step, 0, int(m_options.size()) - 1));
        return;
    }
    QWidget::keyPressEvent(event);
}

void Segmented::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Tokens t = Theme::tokens();
    const QRectF box = QRectF(rect());
    painter.setPen(Qt::NoPen);
    painter.setBrush(t.faint);
    painter.drawRoundedRect(box, 8, 8);
    painter.setPen(QPen(t.line, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 7.5, 7.5);

    const int chosen = selectedIndex(m_options, m_selection);
    if (chosen >= 0 && !m_pill.isEmpty()) {
        // The pill's shadow: black at 0.22, one point down, softly blurred.
        painter.setPen(Qt::NoPen);
        // Three overlapping layers, each half a unit larger and fainter, with alpha 37, 22 and 16,
        // imitate the blur.
        for (int i = 0; i < 3; ++i) {
            painter.setBrush(QColor(0, 0, 0, int(0.22 * 255 / (i + 1.5))));
            painter.drawRoundedRect(m_pill.translated(0, 1).adjusted(-i * 0.5, -i * 0.5, i * 0.5, i * 0.5), 6 + i * 0.5, 6 + i * 0.5);
        }
        painter.setBrush(t.pill);
        painter.drawRoundedRect(m_pill, 6, 6);
    }
    for (int i = 0; i < m_options.size(); ++i) {
        const bool selected = i == chosen;
        const QRectF r = segmentRect(i);
        const qreal pad = m_stretch ? 8 : 14;
        const QRectF textRect = r.adjusted(pad, 0, -pad, 0);
        const auto [shown, scale] = shownTitle(m_options[i].title, selected, textRect.width());
        QFont font = fontFor(selected);
        // shownTitle measured the cut at this scale, so the font must be scaled the same way for
        // the text to fit.
        font.setPointSizeF(font.pointSizeF() * scale);
        painter.setFont(font);
        painter.setPen(selected ? t.primary : t.secondary);
        painter.drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine, shown);
    }
    if (hasFocus() && chosen >= 0)
        drawFocusRing(painter, segmentRect(chosen), 6.75);
}

} // namespace zuvex
