#include "App/Shell/RefreshButton.h"

#include "App/Kit/Symbols.h"
#include "App/Kit/Theme.h"

#include <QPainter>

using namespace Qt::StringLiterals;

namespace zuvex {

RefreshButton::RefreshButton(QWidget* parent) : QAbstractButton(parent)
{
    setObjectName(u"refreshButton"_s);
    setToolTip(u"Перечитать проекты, разговоры и лимиты  Ctrl+R"_s);
    setAccessibleName(u"Обновить"_s);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setFixedSize(sizeHint());
    m_turn.setStartValue(0.0);
    m_turn.setEndValue(360.0);
    m_turn.setDuration(900);
    m_turn.setEasingCurve(QEasingCurve::Linear);
    connect(&m_turn, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_angle = value.toDouble();
        update();
    });
}

void RefreshButton::setSpinning(bool spinning)
{
    if (m_spinning == spinning)
        return;
    m_spinning = spinning;
    if (spinning) {
        m_turn.setLoopCount(-1);
        m_turn.start();
    } else {
        // Nothing keeps ticking once the refresh is over.
        m_turn.stop();
        m_angle = 0;
        update();
    }
}

void RefreshButton::paintEvent(QPaintEvent*)
{
    const Tokens t = Theme::tokens(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    if (underMouse() || isDown()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(withOpacity(t.primary, isDown() ? 0.12 : 0.07));
        painter.drawRoundedRect(QRectF(rect()), 8, 8);
    }
    painter.translate(width() / 2.0, height() / 2.0);
    painter.rotate(m_angle);
    painter.setFont(symbolFont(16));
    painter.setPen(isEnabled() ? t.secondary : t.tertiary);
    painter.drawText(QRectF(-width() / 2.0, -height() / 2.0, width(), height()), Qt::AlignCenter,
                     symbolGlyph(u"arrow.clockwise"));
}

} // namespace zuvex
