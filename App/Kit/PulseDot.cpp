#include "App/Kit/PulseDot.h"

#include <QDateTime>
#include <QPainter>

#include <cmath>

namespace zuvex {

PulseDot::PulseDot(QColor color, bool alive, QWidget* parent) : QWidget(parent), m_color(color), m_alive(alive)
{
    // The ring reaches 19.2 points across; a widget cannot draw outside itself, so it reserves
    // that room around the 8-point dot.
    setFixedSize(20, 20);
    m_tick.setSingleShot(true);
    m_tick.setTimerType(Qt::PreciseTimer);
    connect(&m_tick, &QTimer::timeout, this, [this] {
        update();
        m_tick.start(nextFrameMs(m_now()));
    });
}

void PulseDot::setColor(QColor color)
{
    m_color = color;
    update();
}

void PulseDot::setAlive(bool alive)
{
    if (m_alive == alive)
        return;
    m_alive = alive;
    updateTicking();
    update();
}

double PulseDot::phase(double t)
{
    const double u = std::fmod(t, 1.9) / 1.9;
    return 1 - std::pow(1 - u, 3);
}

double PulseDot::secondsSinceReference()
{
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0 - 978307200.0;
}

void PulseDot::paint(QPainter& painter, QPointF centre, QColor color, bool alive, double t)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(centre, 4, 4);
    if (alive) {
        const double p = phase(t);
        const double r = 4 * ringScale(p);
        painter.setOpacity(painter.opacity() * ringOpacity(p));
        painter.setBrush(Qt::NoBrush);
        // A one-point stroke of the dot's circle, scaled with it.
        painter.setPen(QPen(color, ringScale(p)));
        painter.drawEllipse(centre, r, r);
    }
    painter.restore();
}

void PulseDot::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // A dot that owns its square on a plain background repaints alone, not the window under it.
    if (testAttribute(Qt::WA_OpaquePaintEvent))
        painter.fillRect(rect(), palette().color(backgroundRole()));
    paint(painter, QRectF(rect()).center(), m_color, m_alive, m_now());
}

void PulseDot::showEvent(QShowEvent*)
{
    updateTicking();
}

void PulseDot::hideEvent(QHideEvent*)
{
    updateTicking();
}

int PulseDot::nextFrameMs(double t)
{
    // The ring is redrawn at equal steps of its eased phase, not of time: often while it spreads
    // fast, seldom while it fades, so a live dot costs a third of steady frames and looks as smooth.
    constexpr double period = 1.9;
    constexpr int steps = 20;
    const double u = std::fmod(t, period) / period;
    const double p = 1 - std::pow(1 - u, 3);
    // A timer that fires a little early still lands on its step, not a frame before it.
    const double next = (std::floor(p * steps + 0.25) + 1) / steps;
    const double target = next >= 1 ? 1.0 : 1 - std::cbrt(1 - next);
    return std::max(16, int(std::ceil((target - u) * period * 1000)));
}

void PulseDot::updateTicking()
{
    if (!(m_alive && isVisible()))
        m_tick.stop();
    else if (!m_tick.isActive())
        m_tick.start(nextFrameMs(m_now()));
}

} // namespace zuvex
