/*
 * Paints a push button by hand in three kinds and works out the room it needs. Measuring, cutting
 * the label and painting share the same padding and symbol width, so at the hinted width the whole
 * label fits. The kind is fixed at construction; the symbol, the danger colour and the hover flag
 * change later, and each change schedules a repaint that reads the new state.
 */
#include "App/Kit/ZuvexButton.h"

#include "App/Kit/ButtonStyles.h"
#include "App/Kit/Symbols.h"
#include "App/Kit/Theme.h"
#include "App/Kit/ZuvexStyle.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace zuvex {

ZuvexButton::ZuvexButton(Kind kind, const QString& text, QWidget* parent) : QPushButton(text, parent), m_kind(kind)
{
    setFont(Theme::font(kind == Kind::plain ? Theme::calloutSize : 13,
                        kind == Kind::primary ? QFont::DemiBold : QFont::Normal));
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

namespace {

int padding(ZuvexButton::Kind kind)
{
    return kind == ZuvexButton::Kind::primary ? 14 : kind == ZuvexButton::Kind::bordered ? 12 : 0;
}

// The symbol's size and its gap before the label.
constexpr double symbolSize = 14;
constexpr int symbolGap = 6;

// The symbol's width together with its gap, or 0 without a symbol, so callers can add or subtract
// it unconditionally. An advance of 13.2 is rounded up to 14, and the gap of 6 makes it 20.
int symbolWidth(const QString& glyph)
{
    return glyph.isEmpty() ? 0 : int(std::ceil(QFontMetricsF(symbolFont(symbolSize)).horizontalAdvance(glyph))) + symbolGap;
}

} // namespace

// Adds up label, padding on both sides, icon and symbol. A bordered button with a label 50.3 wide
// and nothing else gets 51 + 2 * 12 = 75.
QSize ZuvexButton::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // Rounded up: a width rounded down is a fraction short of the text, which then gets cut.
    int width = int(std::ceil(metrics.horizontalAdvance(text()))) + 2 * padding(m_kind);
    if (!icon().isNull())
        width += iconSize().width() + 6;
    width += symbolWidth(m_symbol);
    if (m_kind == Kind::plain)
        return {width, int(std::ceil(metrics.height())) + 2};
    // Buttons with chrome are at least 30 high: text 20.4 high gives 21 + 8 = 29, so 30 wins,
    // while a larger font makes the button grow.
    return {width, std::max(30, int(std::ceil(metrics.height())) + 8)};
}

QString ZuvexButton::shownText() const
{
    const QFontMetricsF metrics(font());
    // Takes off what sizeHint() added. At the hinted width this leaves the rounded-up advance,
    // which is never less than the text itself, so the label is cut only below that width.
    const qreal room = width() - 2 * padding(m_kind) - symbolWidth(m_symbol);
    return metrics.horizontalAdvance(text()) <= room ? text() : metrics.elidedText(text(), Qt::ElideRight, room);
}

void ZuvexButton::setSymbol(const QString& glyph)
{
    m_symbol = glyph;
    // The symbol changes the hinted width, so the layout has to ask for it again; update() alone
    // would repaint at the old size.
    updateGeometry();
    update();
}

void ZuvexButton::setDestructive(bool destructive)
{
    m_destructive = destructive;
    update();
}

void ZuvexButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Tokens tokens = Theme::tokens();
    const QRectF box = QRectF(rect());
    if (m_kind == Kind::primary) {
        const auto look = ZuvexPrimaryStyle::look(tokens, isEnabled(), m_hover, isDown());
        // Moving the origin to the centre and back makes the button scale about its middle instead
        // of its top left corner. The transform stays in force, so the label and the focus ring
        // scale along with the box.
        painter.translate(box.center());
        painter.scale(look.scale, look.scale);
        painter.translate(-box.center());
        painter.setPen(Qt::NoPen);
        painter.setBrush(brightened(look.fill, look.brightness));
        painter.drawRoundedRect(box, 8, 8);
        painter.setPen(look.text);
    } else if (m_kind == Kind::plain) {
        painter.setOpacity(isEnabled() ? (isDown() ? 0.7 : 1.0) : 0.5);
        painter.setPen(m_destructive ? tokens.danger : tokens.secondary);
    } else {
        const auto look = ZuvexBorderedStyle::look(tokens, isEnabled(), m_hover, isDown());
        painter.setOpacity(look.opacity);
        painter.setPen(Qt::NoPen);
        painter.setBrush(look.fill);
        painter.drawRoundedRect(box, 8, 8);
        painter.setPen(QPen(look.border, 1));
        painter.setBrush(Qt::NoBrush);
        // A pen 1 wide is centred on its path, so the path is pulled in by 0.5 to keep the whole
        // border inside the widget. The radius shrinks by the same 0.5, which keeps the border
        // parallel to the filled box.
        painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 7.5, 7.5);
        painter.setPen(m_destructive ? tokens.danger : look.text);
    }
    painter.setFont(font());
    const int pad = padding(m_kind);
    const QRectF inner = QRectF(rect()).adjusted(pad, 0, -pad, 0);
    if (m_symbol.isEmpty()) {
        painter.drawText(inner, Qt::AlignCenter, shownText());
    } else {
        // Symbol and label centred together.
        const QString label = shownText();
        const qreal labelWidth = QFontMetricsF(font()).horizontalAdvance(label);
        const qreal total = symbolWidth(m_symbol) + labelWidth;
        // With 100 of inner width and a total of 60 the pair starts 20 in. If it is wider than the
        // room, the offset stops at 0 and the symbol stays at the padding.
        const qreal left = inner.left() + std::max<qreal>(0, (inner.width() - total) / 2);
        painter.setFont(symbolFont(symbolSize));
        painter.drawText(QRectF(left, inner.top(), symbolWidth(m_symbol), inner.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, m_symbol);
        painter.setFont(font());
        painter.drawText(QRectF(left + symbolWidth(m_symbol), inner.top(), labelWidth + 1, inner.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, label);
    }
    if (hasFocus()) {
        // The opacity set above for a disabled or pressed button would otherwise fade the ring
        // too.
        painter.setOpacity(1.0);
        drawFocusRing(painter, QRectF(rect()), m_kind == Kind::plain ? 4 : 8);
    }
}

void ZuvexButton::enterEvent(QEnterEvent* event)
{
    m_hover = true;
    update();
    QPushButton::enterEvent(event);
}

void ZuvexButton::leaveEvent(QEvent* event)
{
    m_hover = false;
    update();
    QPushButton::leaveEvent(event);
}

} // namespace zuvex
