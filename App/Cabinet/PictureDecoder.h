#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <functional>

class QObject;

namespace zuvex {

//! How a picture meets its box: `fill` covers it and is cropped to it, `fit` lies wholly inside.
enum class PictureFit { fill, fit };

//! Decodes image bytes at no more pixels than a box of `box` shows: a filled picture comes cropped
//! to the box, a fitted one at most the box's size (a smaller picture keeps its own). Large files
//! are read scaled where the format allows it. A null image when Qt cannot decode the bytes.
QImage decodePicture(const QByteArray& bytes, QSize box, PictureFit fit);

//! The same on the thread pool, so that a large picture never holds up the interface; `done` runs
//! on the GUI thread while `context` lives, and never after it is gone.
void decodePictureLater(QObject* context, QByteArray bytes, QSize box, PictureFit fit,
                        std::function<void(QImage)> done);

} // namespace zuvex
