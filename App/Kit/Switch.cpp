/*
 * A checkable button drawn as a sliding switch. `m_position` runs from 0 (off) to 1 (on) and
 * drives both the knob and the track colour; user clicks animate it, while values set by code
 * jump.
 */
#include "App/Kit/Switch.h"

#include "App/Kit/Theme.h"
#include "App/Kit/ZuvexStyle.h"

#include <QPainter>

namespace zuvex {

Switch::Switch(QWidget* parent) : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_slide.setDuration(120);
    m_slide.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_position = value.toDouble();
        update();
    });
}

void Switch::checkStateSet()
{
    // Set from outside (a stored value read back): no slide.
    slide(false);
}

void Switch::nextCheckState()
{
    // Flips the state first, as `slide()` reads its target from `isChecked()`. Qt does not call
    // `checkStateSet()` for a change made in here, so the knob still stands at its old place.
    QAbstractButton::nextCheckState();
    slide(true);
}

void Switch::slide(bool animated)
{
    const double target = isChecked() ? 1 : 0;
    m_slide.stop();
    if (!animated || !isVisible()) {
        m_position = target;
        update();
        return;
    }
    // Starts from the current position, so a click in mid-slide turns back without a jump.
    m_slide.setStartValue(m_position);
    m_slide.setEndValue(target);
    m_slide.start();
}

void Switch::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Tokens t = Theme::tokens();
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    const double radius = track.height() / 2;
    p.setOpacity(isEnabled() ? 1 : 0.45);
    p.setPen(Qt::NoPen);
    p.setBrush(t.lineStrong);
    p.drawRoundedRect(track, radius, radius);
    p.setBrush(withOpacity(t.accent, m_position));
    p.drawRoundedRect(track, radius, radius);
    const double knob = track.height() - 4;
    // In a 38 by 22 widget the track is 36 by 20 and the knob 16, so x runs from 3 to 19.
    const double x = track.left() + 2 + (track.width() - knob - 4) * m_position;
    p.setBrush(QColor(Qt::white));
    p.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
    if (hasFocus())
        drawFocusRing(p, QRectF(rect()), radius + 1);
}

} // namespace zuvex
