/*
 * Turns the mime data of a clipboard or a drop into files to attach and pictures that get a name
 * from the clock. read() and load() both begin with localFiles() and fall back on imageData(), but
 * read() gives way to text so that an ordinary paste goes on, while load() takes what there is.
 * Both draw picture names from a ScreenshotNames, by default the one shared by the whole process.
 */
#include "App/Session/PastedImages.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QMimeData>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace zuvex {

QString ScreenshotNames::next(const QDateTime& now)
{
    const QString stamp = now.toString(u"yyyyMMdd-HHmmss"_s);
    // The counter starts again with a new second: three calls within one second give no suffix,
    // then "-2", then "-3".
    if (stamp == m_stamp) {
        ++m_count;
    } else {
        m_stamp = stamp;
        m_count = 1;
    }
    const QString suffix = m_count > 1 ? u"-"_s + QString::number(m_count) : QString();
    return u"screenshot-"_s + stamp + suffix + u".png"_s;
}

ScreenshotNames& PastedImages::sharedNames()
{
    static ScreenshotNames names;
    return names;
}

QString PastedImages::screenshotName()
{
    return sharedNames().next(QDateTime::currentDateTime());
}

bool PastedImages::isImageName(const QString& fileName)
{
    const QByteArray suffix = QFileInfo(fileName).suffix().toLower().toLatin1();
    if (suffix.isEmpty())
        return false;
    // Qt is asked once, at the first call with a suffix. The suffix is lowered before the lookup,
    // so "PHOTO.PNG" matches "png".
    static const QList<QByteArray> formats = QImageReader::supportedImageFormats();
    return formats.contains(suffix);
}

QStringList PastedImages::localFiles(const QMimeData* mime)
{
    QStringList out;
    if (!mime || !mime->hasUrls())
        return out;
    for (const QUrl& url : mime->urls()) {
        if (!url.isLocalFile())
            continue;
        const QString path = url.toLocalFile();
        if (QFileInfo(path).isFile())
            out.append(path);
    }
    return out;
}

std::optional<QByteArray> PastedImages::imageData(const QMimeData* mime)
{
    if (!mime)
        return std::nullopt;
    if (mime->hasFormat(u"image/png"_s)) {
        QByteArray png = mime->data(u"image/png"_s);
        if (!png.isEmpty())
            return png;
    }
    if (!mime->hasImage())
        return std::nullopt;
    const QImage image = qvariant_cast<QImage>(mime->imageData());
    if (image.isNull())
        return std::nullopt;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return std::nullopt;
    return png;
}

std::optional<PastedImages::Found> PastedImages::read(const QMimeData* mime, ScreenshotNames& names)
{
    if (!mime)
        return std::nullopt;
    Found found;
    for (const QString& path : localFiles(mime))
        if (isImageName(path))
            found.files.append(path);
    if (!found.files.isEmpty()) {
        // Files named as images settle the matter even when none of them can be read: the picture
        // beside them is not tried then.
        found.files.removeIf([](const QString& path) { return !QFileInfo(path).isReadable(); });
        if (found.files.isEmpty())
            return std::nullopt;
        return found;
    }
    // Must stay behind the file check: QMimeData counts a list of URLs as text too, so asking
    // earlier would turn image files away.
    if (mime->hasText())
        return std::nullopt;
    const std::optional<QByteArray> png = imageData(mime);
    if (!png)
        return std::nullopt;
    // The name is drawn only now, so a picture that could not be read uses up no number.
    found.images.append(Image{names.next(QDateTime::currentDateTime()), *png});
    return found;
}

PastedImages::Found PastedImages::load(const QMimeData* mime, ScreenshotNames& names)
{
    Found found;
    if (!mime)
        return found;
    found.files = localFiles(mime);
    if (!found.files.isEmpty())
        return found;
    // A picture dragged out of another application without a file: its PNG as it is, another
    // format converted, or the bytes as they came when Qt cannot read them.
    std::optional<QByteArray> data = imageData(mime);
    if (!data) {
        for (const QString& format : mime->formats()) {
            if (format.startsWith("image/"_L1)) {
                data = mime->data(format);
                break;
            }
        }
    }
    if (data && !data->isEmpty())
        found.images.append(Image{names.next(QDateTime::currentDateTime()), *data});
    return found;
}

bool PastedImages::carriesAttachments(const QMimeData* mime)
{
    if (!mime)
        return false;
    // Asks only what is on offer and decodes nothing, so true does not promise that load() finds
    // any bytes.
    if (!localFiles(mime).isEmpty() || mime->hasImage())
        return true;
    const QStringList formats = mime->formats();
    return std::any_of(formats.cbegin(), formats.cend(), [](const QString& f) { return f.startsWith("image/"_L1); });
}

} // namespace zuvex
