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
    m_tick.setInterval(1000 / 30);
    connect(&m_tick, &QTimer::timeout, this, qOverload<>(&QWidget::update));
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

void PulseDot::updateTicking()
{
    if (m_alive && isVisible())
        m_tick.start();
    else
        m_tick.stop();
}

} // namespace zuvex
