/*
 * Computes the gallery's layout and fetch order and keeps a bounded store of decoded pictures,
 * with no widget involved. GalleryGrid settles its columns once in the constructor, and its other
 * methods derive from them: rowsIn() turns a pixel range into rows, and fetchOrder() turns those
 * rows into tile indexes. PictureCache stamps entries from a growing counter and evicts by the
 * lowest stamp whenever its contents or its pins change.
 */
#include "App/Cabinet/GalleryLogic.h"

#include "App/Kit/SizeDateText.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace zuvex {

QString studioFileName(const QString& path)
{
    // "/a//b/" gives "b", while "///" has no pieces and comes back unchanged.
    const QStringList pieces = path.split(u'/', Qt::SkipEmptyParts);
    return pieces.isEmpty() ? path : pieces.last();
}

QString studioSaveName(const QString& path)
{
    const QString name = studioFileName(path);
    if (name.isEmpty() || name == u"." || name == u".." || name.contains(u'/'))
        return u"картинка.png"_s;
    return name;
}

QString seriesCaption(const StudioSeries& series, const QDateTime& now)
{
    return QString::number(series.count) + u" шт · "_s + shortDateText(series.updatedAt, now);
}

QString pageSubtitle(const QString& url)
{
    QString shown = url;
    shown.remove(u"https://"_s);
    shown.remove(u"http://"_s);
    return shown;
}

QString viewerPosition(int index, int count)
{
    return QString::number(index + 1) + u" из "_s + QString::number(count);
}

QList<int> viewerFetchOrder(int index, int count)
{
    QList<int> order;
    // Neighbours outside the list are skipped: index 0 of 3 gives 0, 1 and index 2 of 3 gives 2,
    // 1.
    for (const int at : {index, index + 1, index - 1})
        if (at >= 0 && at < count)
            order.append(at);
    return order;
}

GalleryGrid::GalleryGrid(int width, int tileHeight, int count)
    : m_width(std::max(1, width)), m_tileHeight(std::max(1, tileHeight)), m_count(std::max(0, count))
{
    // n columns need n * 200 + (n - 1) * 12 points, hence the added spacing. A width of 600 gives
    // 612 / 212 = 2 columns of 294, and the tile is capped at 280.
    m_columns = std::max(1, (m_width + spacing) / (minTile + spacing));
    m_columnWidth = double(m_width - (m_columns - 1) * spacing) / m_columns;
    // Narrower than one smallest tile: the tile takes what there is rather than stick out.
    m_tileWidth = std::min(maxTile, int(std::floor(m_columnWidth)));
}

int GalleryGrid::height() const
{
    const int n = rows();
    return n == 0 ? 0 : n * m_tileHeight + (n - 1) * spacing;
}

QRect GalleryGrid::tileRect(int index) const
{
    const int row = index / m_columns;
    const int column = index % m_columns;
    // Rounding comes last, so fractions do not add up across columns. At width 600, column 1
    // starts at 306 + 7 = 313.
    const double left = column * (m_columnWidth + spacing) + (m_columnWidth - m_tileWidth) / 2;
    return {int(std::lround(left)), row * (m_tileHeight + spacing), m_tileWidth, m_tileHeight};
}

int GalleryGrid::tileAt(QPoint point) const
{
    if (point.x() < 0 || point.y() < 0)
        return -1;
    const int row = point.y() / (m_tileHeight + spacing);
    // A point right of the last column is clamped into it, and the rectangle test below then
    // rejects it, along with gaps and side margins.
    const int column = std::min(m_columns - 1, int(point.x() / (m_columnWidth + spacing)));
    const int index = row * m_columns + column;
    if (index >= m_count || !tileRect(index).contains(point))
        return -1;
    return index;
}

std::pair<int, int> GalleryGrid::rowsIn(int top, int bottom) const
{
    const int n = rows();
    if (n == 0 || bottom <= top || bottom <= 0 || top >= height())
        return {0, -1};
    const int pitch = m_tileHeight + spacing;
    int first = std::max(0, top) / pitch;
    // A top inside the gap after a row starts at the next one.
    if (std::max(0, top) - first * pitch >= m_tileHeight)
        ++first;
    // The bottom is exclusive, hence the - 1. With tiles 100 high the pitch is 112: [105, 300)
    // gives rows 1 to 2, while [102, 110) lies in a gap and gives first 1, last 0, which is empty.
    const int last = std::min(n - 1, (bottom - 1) / pitch);
    return {first, last};
}

QList<int> GalleryGrid::fetchOrder(int top, int bottom, int ahead) const
{
    QList<int> order;
    const auto [first, last] = rowsIn(top, bottom);
    if (first > last)
        return order;
    // Skips rows outside the grid and stops at the count in a partly filled last row. With rows 2
    // and 3 visible and ahead 2, the order is 2, 3, 4, 5, 1, 0.
    auto addRow = [&](int row) {
        if (row < 0 || row >= rows())
            return;
        for (int i = row * m_columns; i < std::min(m_count, (row + 1) * m_columns); ++i)
            order.append(i);
    };
    for (int row = first; row <= last; ++row)
        addRow(row);
    for (int row = last + 1; row <= last + ahead; ++row)
        addRow(row);
    for (int row = first - 1; row >= first - ahead; --row)
        addRow(row);
    return order;
}

const QImage* PictureCache::find(const QString& key)
{
    // A hit counts as a use, unlike contains(). The pointer leads into the hash, so use it before
    // the next insert() or setPinned(), either of which may erase the entry.
    const auto it = m_entries.find(key);
    if (it == m_entries.end())
        return nullptr;
    it->used = ++m_clock;
    return &it->image;
}

void PictureCache::insert(const QString& key, QImage image)
{
    const auto it = m_entries.find(key);
    if (it != m_entries.end()) {
        // The replaced picture's bytes come off first, or the same key would be counted twice.
        m_cost -= costOf(it->image);
        m_entries.erase(it);
    }
    // The cost must be taken before the image is moved into its entry.
    m_cost += costOf(image);
    m_entries.insert(key, Entry{std::move(image), ++m_clock});
    trim();
}

void PictureCache::setPinned(QSet<QString> keys)
{
    m_pinned = std::move(keys);
    // Pictures that lost their pin may now be evicted if the cache stands above its bound.
    trim();
}

void PictureCache::trim()
{
    while (m_cost > m_capacity) {
        auto oldest = m_entries.end();
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
            if (!m_pinned.contains(it.key()) && (oldest == m_entries.end() || it->used < oldest->used))
                oldest = it;
        // Everything left is pinned, so the loop ends above capacity instead of spinning.
        if (oldest == m_entries.end())
            return;
        m_cost -= costOf(oldest->image);
        m_entries.erase(oldest);
    }
}

QString searchHitTitle(const SearchHit& hit)
{
    return hit.title ? *hit.title : u"разговор"_s;
}

} // namespace zuvex
