/*
 * Turns image bytes into a picture sized for a box, shrinking during the read where possible so
 * that a large file does not have to be held at full size. The second function runs the first on
 * the thread pool and hands the result back through a future watcher.
 */
#include "App/Cabinet/PictureDecoder.h"

#include <QBuffer>
#include <QFutureWatcher>
#include <QImageReader>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>

namespace zuvex {

QImage decodePicture(const QByteArray& bytes, QSize box, PictureFit fit)
{
    if (bytes.isEmpty() || box.isEmpty())
        return {};
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    QSize source = reader.size();
    if (source.isValid() && !source.isEmpty()) {
        // The reader reports the size as stored, before the orientation is applied. A quarter turn
        // swaps the sides, so they are swapped here to compare with the box as the viewer sees it.
        if (reader.transformation() & QImageIOHandler::TransformationRotate90)
            source.transpose();
        const double wide = double(box.width()) / source.width();
        const double high = double(box.height()) / source.height();
        // A 400x200 picture in a 100x100 box gives ratios 0.25 and 0.5. Filling takes 0.5 and
        // reads 200x100, later cropped from x = 50; fitting takes 0.25 and reads 100x50.
        const double factor = fit == PictureFit::fill ? std::max(wide, high) : std::min(wide, high);
        if (factor < 1) {
            // Rounding up keeps a filled picture from ending a pixel short of the box, and the
            // lower bound of 1 keeps very thin pictures from losing a side.
            QSize scaled(std::max(1, int(std::ceil(source.width() * factor))),
                         std::max(1, int(std::ceil(source.height() * factor))));
            // Scaling happens before the turn, so the size goes back to the stored orientation.
            if (reader.transformation() & QImageIOHandler::TransformationRotate90)
                scaled.transpose();
            reader.setScaledSize(scaled);
        }
    }
    QImage image = reader.read();
    if (image.isNull())
        return {};
    if (fit == PictureFit::fill) {
        // Small pictures are scaled up to cover the box, then the middle is kept.
        if (image.width() < box.width() || image.height() < box.height())
            image = image.scaled(box, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        const QRect middle((image.width() - box.width()) / 2, (image.height() - box.height()) / 2,
                           std::min(box.width(), image.width()), std::min(box.height(), image.height()));
        image = image.copy(middle);
    } else if (image.width() > box.width() || image.height() > box.height()) {
        // Reached when the size was not known before reading, or when rounding up overshot the
        // box.
        image = image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    return image;
}

void decodePictureLater(QObject* context, QByteArray bytes, QSize box, PictureFit fit,
                        std::function<void(QImage)> done)
{
    // The watcher belongs to the context: once the context goes, so does the delivery.
    auto* watcher = new QFutureWatcher<QImage>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, context, [watcher, done = std::move(done)] {
        // The handler runs inside the watcher's own signal, so deletion is put off and result()
        // can still be read.
        watcher->deleteLater();
        done(watcher->result());
    });
    // The future is set only after the connection is made, so even a very quick decode cannot
    // finish unnoticed.
    watcher->setFuture(QtConcurrent::run([bytes = std::move(bytes), box, fit] { return decodePicture(bytes, box, fit); }));
}

} // namespace zuvex
