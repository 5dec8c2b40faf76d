#pragma once

#include "ZuvexCore/Cabinet/SearchHit.h"
#include "ZuvexCore/Cabinet/StudioSeries.h"

#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QList>
#include <QRect>
#include <QSet>
#include <QString>
#include <QUrl>

#include <optional>

namespace zuvex {

//! The file name of a console path: its last piece between slashes; the path itself when it has none.
QString studioFileName(const QString& path);
//! The name a save proposes for a shot: its file name, or "картинка.png" when that is empty, "."
//! or "..", or holds a "/" (a path of slashes only), none of which names a file in a folder.
QString studioSaveName(const QString& path);
//! The line under a series tile: the count, " шт · " and the short date of the last change.
QString seriesCaption(const StudioSeries& series, const QDateTime& now = QDateTime::currentDateTime());
//! A page's address as its row shows it: every "https://", then every "http://", removed.
QString pageSubtitle(const QString& url);

//! The viewer's position line: "3 из 5".
QString viewerPosition(int index, int count);
//! The shots the viewer fetches ahead when it shows `index`, in order: that one, the next, the one before.
QList<int> viewerFetchOrder(int index, int count);

//! Where the tiles of the gallery go: as many columns of 200 to 280 points as the width allows,
//! 12 points apart, each tile centred in its column; rows 12 points apart.
class GalleryGrid final
{
public:
    static constexpr int minTile = 200;
    static constexpr int maxTile = 280;
    static constexpr int spacing = 12;

    GalleryGrid(int width, int tileHeight, int count);

    int columns() const { return m_columns; }
    int tileWidth() const { return m_tileWidth; }
    int rows() const { return (m_count + m_columns - 1) / m_columns; }
    int height() const;
    QRect tileRect(int index) const;
    //! The tile at a point, or -1 (the gaps between tiles hold none).
    int tileAt(QPoint point) const;
    //! The first and last rows that meet [top, bottom); empty (first > last) when none does.
    std::pair<int, int> rowsIn(int top, int bottom) const;
    //! Which tiles to fetch, in order, when [top, bottom) is in view: the visible ones row by
    //! row, then `ahead` rows below, then `ahead` rows above.
    QList<int> fetchOrder(int top, int bottom, int ahead) const;

private:
    int m_width;
    int m_tileHeight;
    int m_count;
    int m_columns = 1;
    int m_tileWidth = 0;
    double m_columnWidth = 0;
};

//! Decoded pictures by key, at most `capacity` bytes of pixels; the least recently used go first,
//! never the pinned ones (those on screen), so a cache full of pinned pictures may exceed the bound.
class PictureCache final
{
public:
    explicit PictureCache(qint64 capacity) : m_capacity(capacity) {}

    const QImage* find(const QString& key);
    void insert(const QString& key, QImage image);
    void setPinned(QSet<QString> keys);
    bool contains(const QString& key) const { return m_entries.contains(key); }
    qint64 cost() const { return m_cost; }
    qsizetype size() const { return m_entries.size(); }

private:
    struct Entry
    {
        QImage image;
        qint64 used = 0;
    };
    static qint64 costOf(const QImage& image) { return image.sizeInBytes(); }
    void trim();

    qint64 m_capacity;
    qint64 m_cost = 0;
    qint64 m_clock = 0;
    QHash<QString, Entry> m_entries;
    QSet<QString> m_pinned;
};

//! The title of a hit's row: its title, or "разговор".
QString searchHitTitle(const SearchHit& hit);

} // namespace zuvex
