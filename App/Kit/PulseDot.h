#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace zuvex {

//! A status dot; while alive a thin ring spreads out of it and fades, in step with every other
//! dot since the phase is a function of the clock alone.
class PulseDot final : public QWidget
{
    Q_OBJECT

public:
    //! Seconds since 1 January 2001, 00:00 UTC.
    using Now = std::function<double()>;

    explicit PulseDot(QColor color, bool alive, QWidget* parent = nullptr);

    void setColor(QColor color);
    QColor color() const { return m_color; }
    void setAlive(bool alive);
    bool alive() const { return m_alive; }
    //! Whether redraws are scheduled (only while alive and shown).
    bool ticking() const { return m_tick.isActive(); }
    void setNow(Now now) { m_now = std::move(now); }

    //! The eased phase p in [0, 1) at time t.
    static double phase(double t);
    static double ringScale(double p) { return 0.8 + 1.6 * p; }
    static double ringOpacity(double p) { return 0.9 * (1 - p); }
    //! Milliseconds from time t until the next redraw of a live dot.
    static int nextFrameMs(double t);
    //! Draws a dot of 8 points centred on `centre`; the ring may spread to 19.2 points.
    static void paint(QPainter& painter, QPointF centre, QColor color, bool alive, double t);
    static double secondsSinceReference();

    QSize sizeHint() const override { return {20, 20}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void updateTicking();

    QColor m_color;
    bool m_alive;
    QTimer m_tick;
    Now m_now = &PulseDot::secondsSinceReference;
};

} // namespace zuvex
