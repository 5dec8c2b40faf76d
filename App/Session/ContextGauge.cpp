/*
 * Paints a small button that tells how full a chat's context is. The followed controller's feed
 * reports changes, and setFill stores each fill, rewrites the tooltip and accessible name, and
 * either jumps the ring to its new share or animates it there. The animation writes m_arc while
 * paintEvent reads both m_arc and m_fill, so during a change the percent is already new while the
 * ring is still moving.
 */
#include "App/Session/ContextGauge.h"

#include "App/Kit/Symbols.h"
#include "App/Kit/Theme.h"
#include "App/Kit/ZuvexStyle.h"
#include "App/Session/ContextGaugeLevel.h"
#include "App/Session/ContextGaugeText.h"
#include "ZuvexCore/Live/SessionController.h"

#include <QPainter>
#include <QVariantAnimation>

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

constexpr int kHeight = 26;
constexpr int kRing = 14;
constexpr int kSpacing = 5;
constexpr int kPad = 4;
constexpr double kLine = 2.5;

QFont percentFont()
{
    // Qt 6.4 cannot ask for tabular figures; the interface face draws digits of one width.
    return Theme::font(Theme::captionSize);
}

} // namespace

ContextGauge::ContextGauge(QWidget* parent)
    : QAbstractButton(parent)
    , m_animation(new QVariantAnimation(this))
{
    setObjectName(u"contextGauge"_s);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    m_animation->setDuration(400);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    // m_arc holds what is drawn now, not the target, so a new fill arriving mid-animation
    // continues from the visible position.
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_arc = v.toDouble();
        update();
    });
    // Gives the tooltip and accessible name their text before any report.
    setFill(std::nullopt);
}

void ContextGauge::follow(SessionController* controller)
{
    // Without this the previous chat's feed would go on driving the gauge after a switch.
    disconnect(m_followed);
    m_controller = controller;
    if (!controller) {
        setFill(std::nullopt);
        return;
    }
    m_followed = connect(controller->feed(), &SessionFeed::contextChanged, this, [this] {
        if (m_controller)
            setFill(m_controller->context());
    });
    // The signal tells only of later changes, so the current fill is read once here.
    setFill(controller->context());
}

void ContextGauge::setFill(const std::optional<ContextFill>& fill)
{
    // Must be read before m_fill is overwritten: the first report jumps into place, and only later
    // ones animate.
    const bool first = !m_fill.has_value();
    m_fill = fill;
    const QString help = ContextGaugeText::helpText(fill);
    setToolTip(help);
    setAccessibleName(help);
    const double target = fill ? ContextGaugeLevel::arc(*fill) : 0.02;
    // Stopped first, or a running animation would overwrite the value set below. A visible gauge
    // going from 0.30 to 0.45 animates; a hidden one takes 0.45 at once.
    m_animation->stop();
    if (first || !isVisible() || qFuzzyCompare(target, m_arc)) {
        m_arc = target;
    } else {
        m_animation->setStartValue(m_arc);
        m_animation->setEndValue(target);
        m_animation->start();
    }
    // The size hint depends on the fill: a square without one, a wider button with one.
    updateGeometry();
    update();
}

QSize ContextGauge::sizeHint() const
{
    if (!m_fill)
        return {kHeight, kHeight};
    const QFontMetrics metrics(percentFont());
    // Width for the widest percent, so that the row does not shift as the number grows.
    const int text = std::max(metrics.horizontalAdvance(ContextGaugeText::percentText(*m_fill)),
                              metrics.horizontalAdvance(u"100%"_s));
    return {kPad + kRing + kSpacing + text + kPad, kHeight};
}

void ContextGauge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Tokens tokens = Theme::tokens();
    if (hasFocus())
        drawFocusRing(painter, QRectF(rect()), 6);
    if (!m_fill) {
        painter.setFont(symbolFont(16));
        painter.setPen(tokens.secondary);
        painter.drawText(rect(), Qt::AlignCenter, symbolGlyph(u"arrow.down.right.and.arrow.up.left"));
        return;
    }
    const ContextGaugeLevel::Level level = ContextGaugeLevel::level(*m_fill);
    // The ring changes colour at rising and again at high, but the text only at high. noWindow is
    // drawn like calm.
    const QColor ring = level == ContextGaugeLevel::Level::high     ? tokens.danger
                        : level == ContextGaugeLevel::Level::rising ? tokens.accentInk
                                                                   : tokens.secondary;
    const QColor text = level == ContextGaugeLevel::Level::high ? tokens.danger : tokens.secondary;

    const QRectF frame(kPad, (height() - kRing) / 2.0, kRing, kRing);
    // The pen is centred on its path, so the circle is inset by half the line, 1.25, to keep the
    // stroke inside the 14-pixel frame.
    const QRectF circle = frame.adjusted(kLine / 2, kLine / 2, -kLine / 2, -kLine / 2);
    QPen track(withOpacity(tokens.primary, 0.15), kLine, Qt::SolidLine, Qt::FlatCap);
    painter.setPen(track);
    painter.drawEllipse(circle);
    // drawArc below counts in sixteenths of a degree: a share of 0.25 gives a span of -1440, a
    // quarter turn clockwise.
    QPen arc(ring, kLine, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(arc);
    // From the top, clockwise: Qt's angles run counter-clockwise from three o'clock.
    painter.drawArc(circle, 90 * 16, -int(std::lround(m_arc * 360 * 16)));

    painter.setFont(percentFont());
    painter.setPen(text);
    const QRectF label(frame.right() + kSpacing, 0, width() - frame.right() - kSpacing - kPad, height());
    painter.drawText(label, Qt::AlignLeft | Qt::AlignVCenter, ContextGaugeText::percentText(*m_fill));
}

} // namespace zuvex
