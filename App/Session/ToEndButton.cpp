/*
 * Paints a round button by hand and drives its coming and going through one number, m_reveal.
 * reveal() records the wanted state in m_shown and runs the animation; each value it yields lands
 * in m_reveal and asks for a repaint, where paintEvent() turns it into opacity and scale. After an
 * animated hide the widget stays visible until the run has finished, so the fade can be seen.
 */
#include "App/Session/ToEndButton.h"

#include "App/Kit/Symbols.h"
#include "App/Kit/ZuvexStyle.h"

#include <QPainter>
#include <QVariantAnimation>
#include <QPainterPath>

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

// Room around the circle for its shadow (radius 8, 4 points down).
constexpr int kShadow = 10;

QColor faded(QColor color, double opacity)
{
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

} // namespace

ToEndButton::ToEndButton(QWidget* parent, int size)
    : QAbstractButton(parent), m_size(size), m_animation(new QVariantAnimation(this))
{
    m_animation->setDuration(150);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_reveal = value.toReal();
        update();
    });
    // Runs end here in both directions, so m_shown tells a finished fade-out from a finished
    // fade-in.
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        if (!m_shown)
            hide();
    });
    setObjectName(u"toEndButton"_s);
    setToolTip(u"В конец разговора"_s);
    setAccessibleName(u"В конец разговора"_s);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setFixedSize(sizeHint());
}

QSize ToEndButton::sizeHint() const
{
    // The default 34 gives 54: whoever places the button by its visible circle must allow for
    // kShadow on each side.
    return {m_size + 2 * kShadow, m_size + 2 * kShadow};
}

void ToEndButton::reveal(bool shown, bool animated)
{
    if (shown == m_shown && (isVisible() == shown || !animated))
        return;
    m_shown = shown;
    // A run stopped midway does not emit finished, so an interrupted fade-out cannot hide a button
    // that is wanted again.
    m_animation->stop();
    if (!animated) {
        m_reveal = 1;
        setVisible(shown);
        return;
    }
    if (shown)
        show();
    // Starting from the current value avoids a jump on reversal: a fade-out caught at 0.4 climbs
    // back from 0.4.
    m_animation->setStartValue(m_reveal);
    m_animation->setEndValue(shown ? 1.0 : 0.0);
    if (!shown && !isVisible())
        return;
    m_animation->start();
}

void ToEndButton::enterEvent(QEnterEvent* event)
{
    m_hover = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ToEndButton::leaveEvent(QEvent* event)
{
    m_hover = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void ToEndButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(m_reveal);
    const qreal scale = 0.85 + 0.15 * m_reveal;
    // Moving the origin to the middle and back makes the button shrink about its centre, not its
    // top left corner.
    p.translate(width() / 2.0, height() / 2.0);
    p.scale(scale, scale);
    p.translate(-width() / 2.0, -height() / 2.0);
    const QRectF circle(kShadow, kShadow, m_size, m_size);
    // A soft shadow: black at 0.3 spread over 8 points, 4 points down.
    for (int i = 8; i > 0; i -= 2) {
        p.setPen(Qt::NoPen);
        // Each of the four passes adds alpha 15 of 255, and their overlap darkens towards the
        // circle. The widest reaches 8 points below it, inside kShadow.
        p.setBrush(QColor(0, 0, 0, int(0.3 * 255 / 5)));
        p.drawEllipse(circle.translated(0, 4).adjusted(-i / 2.0, -i / 2.0, i / 2.0, i / 2.0));
    }
    const QColor primary = palette().color(QPalette::Text);
    p.setBrush(faded(palette().color(QPalette::Base), 0.92));
    p.setPen(QPen(faded(primary, m_hover ? 0.24 : 0.13), 1));
    // Half a point inwards keeps the one-point outline within the circle's bounds.
    p.drawEllipse(circle.adjusted(0.5, 0.5, -0.5, -0.5));
    p.setFont(symbolFont(15));
    p.setPen(m_hover ? primary : faded(primary, 0.62));
    p.drawText(circle, Qt::AlignCenter, symbolGlyph(u"arrow.down"));
    if (hasFocus()) {
        QPainterPath ring;
        ring.addEllipse(QRectF(circle).adjusted(-2, -2, 2, 2));
        drawFocusRing(p, ring);
    }
}

} // namespace zuvex
