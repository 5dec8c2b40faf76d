/*
 * Encodes a text as a QR code with libqrencode and paints it centred on a rounded white card. A
 * changed text schedules a repaint, and painting calls makeImage, which also works without a
 * widget. When it gives a null image nothing is drawn, not even the card.
 */
#include "App/Settings/QRImage.h"

#include <QPainter>
#include <QPainterPath>

#include <qrencode.h>

#include <memory>

namespace zuvex {

namespace {

constexpr int moduleScale = 8;
constexpr int padding = 8;
constexpr qreal radius = 10;

// The code is allocated by the library and has to be released by its own function, not by delete.
struct CodeFree
{
    void operator()(QRcode* code) const { QRcode_free(code); }
};

} // namespace

QRImage::QRImage(QWidget* parent) : QWidget(parent)
{
    setFixedSize(132, 132);
}

void QRImage::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    update();
}

QImage QRImage::makeImage(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    if (bytes.isEmpty())
        return {};
    // The length is passed along, so the bytes are encoded as they are. Version 0 lets the library
    // choose the smallest size that fits.
    const std::unique_ptr<QRcode, CodeFree> code(QRcode_encodeData(
        int(bytes.size()), reinterpret_cast<const unsigned char*>(bytes.constData()), 0, QR_ECLEVEL_M));
    if (!code || code->width <= 0)
        return {};
    const int width = code->width;
    // One bit a pixel, looked up in a two-colour table. A code 21 modules wide gives 168 pixels a
    // side.
    QImage image(width * moduleScale, width * moduleScale, QImage::Format_Mono);
    image.setColor(0, qRgb(255, 255, 255));
    image.setColor(1, qRgb(0, 0, 0));
    image.fill(0);
    for (int y = 0; y < width; ++y) {
        for (int x = 0; x < width; ++x) {
            // The low bit of a module's byte says whether it is dark.
            if ((code->data[y * width + x] & 1) == 0)
                continue;
            for (int dy = 0; dy < moduleScale; ++dy)
                for (int dx = 0; dx < moduleScale; ++dx)
                    image.setPixel(x * moduleScale + dx, y * moduleScale + dy, 1);
        }
    }
    return image;
}

void QRImage::paintEvent(QPaintEvent*)
{
    // Made anew at each paint: nothing of the key is cached.
    const QImage image = makeImage(m_text);
    if (image.isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()), radius, radius);
    p.fillPath(card, Qt::white);
    // At 132 points the padding leaves a square of 116.
    const QRectF room = QRectF(rect()).adjusted(padding, padding, -padding, -padding);
    const qreal side = std::min(room.width(), room.height());
    const QRectF target(room.center().x() - side / 2, room.center().y() - side / 2, side, side);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.drawImage(target, image);
}

} // namespace zuvex
