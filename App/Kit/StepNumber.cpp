/*
 * Paints a step number centred on a faint accent disc. Colours and font are read from the theme at
 * each paint, so a repaint is enough to pick up a new look.
 */
#include "App/Kit/StepNumber.h"

#include "App/Kit/Theme.h"

#include <QPainter>

namespace zuvex {

StepNumber::StepNumber(int number, double textSize, QWidget* parent)
    : QWidget(parent), m_number(number), m_textSize(textSize)
{
    setFixedSize(26, 26);
}

void StepNumber::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(Color::fromHex(Theme::storedAccent()), 0.18));
    p.drawEllipse(QRectF(rect()));
    p.setFont(Theme::font(m_textSize, QFont::Bold));
    p.setPen(Theme::tokens().accentInk);
    p.drawText(rect(), Qt::AlignCenter, QString::number(m_number));
}

} // namespace zuvex
