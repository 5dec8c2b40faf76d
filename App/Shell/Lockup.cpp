/*
 * Renders the SVG logo into an off-screen image at the screen's pixel ratio, recolours it and
 * draws the result on the widget.
 */
#include "App/Shell/Lockup.h"

#include "App/Kit/Theme.h"

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

using namespace Qt::StringLiterals;

namespace zuvex {

Lockup::Lockup(QWidget* parent) : QWidget(parent)
{
    setObjectName(u"logo"_s);
    setAccessibleName(u"ZUVEX AI"_s);
    setFixedSize(sizeHint());
}

void Lockup::paintEvent(QPaintEvent*)
{
    // The artwork is one colour; it takes the text colour of the appearance.
    const qreal ratio = devicePixelRatioF();
    QImage image(size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    {
        QPainter art(&image);
        QSvgRenderer renderer(u":/zuvex/lockup.svg"_s);
        QRectF box(QPointF(0, 0), QSizeF(size()));
        const QSizeF natural = renderer.defaultSize();
        // A natural size of 100 × 20 fits 84 × 18 as 84 × 16.8, placed 0.6 down; an empty one
        // leaves the box at the whole widget.
        if (!natural.isEmpty()) {
            const QSizeF fitted = natural.scaled(box.size(), Qt::KeepAspectRatio);
            box = QRectF(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
        }
        renderer.render(&art, box);
        // SourceIn keeps the alpha already drawn and replaces its colour.
        art.setCompositionMode(QPainter::CompositionMode_SourceIn);
        art.fillRect(image.rect(), Theme::tokens().primary);
    }
    QPainter painter(this);
    painter.drawImage(QPointF(0, 0), image);
}

} // namespace zuvex
