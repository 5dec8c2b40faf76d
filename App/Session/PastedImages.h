#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QMimeData;

namespace zuvex {

//! Names for pictures that come without one: "screenshot-<yyyyMMdd-HHmmss>.png", and "-2", "-3"
//! before the extension for further pictures of the same second, so that none replaces another.
class ScreenshotNames final
{
public:
    QString next(const QDateTime& now);

private:
    QString m_stamp;
    int m_count = 0;
};

//! What a paste or a drop brings to the composer: local files to attach as they are, and pictures
//! that came without a file.
class PastedImages final
{
public:
    PastedImages() = delete;

    struct Image
    {
        QString name;
        QByteArray data;
        bool operator==(const Image&) const = default;
    };

    struct Found
    {
        QStringList files; //!< local paths, in the order given
        QList<Image> images;
        bool isEmpty() const { return files.isEmpty() && images.isEmpty(); }
        bool operator==(const Found&) const = default;
    };

    //! A paste: image files (by name, as Qt's image readers know them) win over text; a picture
    //! counts only when there are neither image files nor text. Nothing: let the text paste go on.
    static std::optional<Found> read(const QMimeData* mime, ScreenshotNames& names = sharedNames());
    //! PNG bytes of a clipboard's picture: its PNG as it is, another format converted.
    static std::optional<QByteArray> imageData(const QMimeData* mime);
    //! A drop: every local file whatever its kind, else the picture it carries.
    static Found load(const QMimeData* mime, ScreenshotNames& names = sharedNames());
    //! Whether a drop or a paste could bring something (files or a picture).
    static bool carriesAttachments(const QMimeData* mime);

    static bool isImageName(const QString& fileName);
    static QString screenshotName();
    static ScreenshotNames& sharedNames();

private:
    static QStringList localFiles(const QMimeData* mime);
};

} // namespace zuvex
