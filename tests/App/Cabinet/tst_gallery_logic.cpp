/*
 * Checks the gallery's plain logic without opening a window: file names, captions, grid geometry,
 * the order pictures are fetched in, a size-bounded cache and picture decoding. A slot whose name
 * ends in _data fills a table, and Qt Test runs the slot of the same name once per row, reading
 * the columns by name with QFETCH. Decoding is fed real image bytes that a helper draws and
 * encodes in memory, so no image files are needed. The cases share no state, and the expected
 * numbers are fixed by hand.
 */
#include "App/Cabinet/GalleryLogic.h"
#include "App/Cabinet/PictureDecoder.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace zuvex;

namespace {

// Draws in memory and encodes through a QBuffer. The red mark is a tenth of the width but never
// less than one pixel: 400 for a width of 4000, 1 for a width of 10.
QByteArray encoded(QSize size, const char* format = "PNG")
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    // A mark at the left edge, so that a crop that keeps the middle can be told from one that does not.
    p.fillRect(QRect(0, 0, std::max(1, size.width() / 10), size.height()), Qt::red);
    // The painter is ended before the image is encoded, so that nothing is still drawing on it
    // when the writer reads it.
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, format).write(image);
    return bytes;
}

// Both optional fields stay unset, which is what makes searchHitTitle fall back on its general
// word in texts().
SearchHit hit(const QString& chat)
{
    return SearchHit{u"zuvex"_s, chat, std::nullopt, std::nullopt};
}

} // namespace

class GalleryLogicTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The name is the last piece that is not empty, so a trailing slash is skipped. The saved name
    // differs only where that piece could not name a file: empty, slashes alone, "." and "..". The
    // match is exact, so "..png" is kept.
    void fileNames_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("saved");
        QTest::newRow("three pieces") << u"studio/s1/01.png"_s << u"01.png"_s << u"01.png"_s;
        QTest::newRow("trailing slash") << u"studio/s1/"_s << u"s1"_s << u"s1"_s;
        QTest::newRow("no slash") << u"кадр.jpg"_s << u"кадр.jpg"_s << u"кадр.jpg"_s;
        QTest::newRow("empty") << QString() << QString() << u"картинка.png"_s;
        QTest::newRow("slashes only") << u"//"_s << u"//"_s << u"картинка.png"_s;
        QTest::newRow("dot") << u"s1/."_s << u"."_s << u"картинка.png"_s;
        QTest::newRow("dot dot") << u"s1/.."_s << u".."_s << u"картинка.png"_s;
        QTest::newRow("dots in a name") << u"s1/..png"_s << u"..png"_s << u"..png"_s;
    }
    void fileNames()
    {
        QFETCH(QString, path);
        QFETCH(QString, name);
        QFETCH(QString, saved);
        QCOMPARE(studioFileName(path), name);
        QCOMPARE(studioSaveName(path), saved);
    }

    void texts()
    {
        const QDateTime now(QDate(2026, 12, 19), QTime(15, 0));
        // An update time of 0 means unknown: the caption then stops after the separator. Once the
        // time is set, in milliseconds since the epoch, a moment on the same day as now is shown
        // as hours and minutes.
        StudioSeries series{u"s1"_s, u"кот"_s, {}, 12, 0, u"https://x.example/s1"_s};
        QCOMPARE(seriesCaption(series, now), u"12 шт · "_s);
        series.updatedAt = double(QDateTime(QDate(2026, 12, 19), QTime(9, 5)).toMSecsSinceEpoch());
        QCOMPARE(seriesCaption(series, now), u"12 шт · 09:05"_s);

        // The web scheme is taken out wherever it occurs, inside the query too, while ftp is left
        // alone.
        QCOMPARE(pageSubtitle(u"https://a.example/p?next=http://b.example/"_s), u"a.example/p?next=b.example/"_s);
        QCOMPARE(pageSubtitle(u"http://a.example/"_s), u"a.example/"_s);
        QCOMPARE(pageSubtitle(u"ftp://a.example/"_s), u"ftp://a.example/"_s);

        QCOMPARE(viewerPosition(2, 5), u"3 из 5"_s);
        QCOMPARE(searchHitTitle(hit(u"c1"_s)), u"разговор"_s);
    }

    // The shown picture comes first, then the next, then the previous: index 2 of 5 gives 2, 3, 1.
    // A neighbour beyond either end is left out.
    void viewerFetchOrders_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<int>>("order");
        QTest::newRow("third of five") << 2 << 5 << QList<int>{2, 3, 1};
        QTest::newRow("first") << 0 << 5 << QList<int>{0, 1};
        QTest::newRow("last") << 4 << 5 << QList<int>{4, 3};
        QTest::newRow("only one") << 0 << 1 << QList<int>{0};
    }
    void viewerFetchOrders()
    {
        QFETCH(int, index);
        QFETCH(int, count);
        QFETCH(QList<int>, order);
        QCOMPARE(viewerFetchOrder(index, count), order);
    }

    // The rows agree with a smallest tile of 200, a largest of 280 and a gap of 12. Width 411
    // gives (411 + 12) / 212, rounded down to 1 column, capped at 280; 412 gives exactly 2, each
    // (412 - 12) / 2 = 200. Below one tile's width there is still one column, as wide as the view.
    void gridColumns_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("tileWidth");
        QTest::newRow("narrower than a tile") << 150 << 1 << 150;
        QTest::newRow("one tile, capped") << 411 << 1 << 280;
        QTest::newRow("two just fit") << 412 << 2 << 200;
        QTest::newRow("two, wider") << 520 << 2 << 254;
        QTest::newRow("three in the widest column") << 804 << 3 << 260;
        QTest::newRow("five") << 1200 << 5 << 230;
    }
    void gridColumns()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        QFETCH(int, tileWidth);
        const GalleryGrid grid(width, 180, 10);
        QCOMPARE(grid.columns(), columns);
        QCOMPARE(grid.tileWidth(), tileWidth);
        // Each tile lies inside the width, centred in its column.
        for (int i = 0; i < 10; ++i) {
            const QRect r = grid.tileRect(i);
            // QRect::right() is the last pixel inside the rectangle, so it must stay strictly
            // below the width.
            QVERIFY(r.left() >= 0 && r.right() < width);
            QCOMPARE(grid.tileAt(r.center()), i);
        }
    }

    void gridHitsAndRows()
    {
        const GalleryGrid grid(424, 100, 5); // two columns of 206, tiles of 206, rows 112 apart
        QCOMPARE(grid.rows(), 3);
        QCOMPARE(grid.height(), 3 * 100 + 2 * 12);
        QCOMPARE(grid.tileAt({210, 50}), -1); // the gap between columns
        QCOMPARE(grid.tileAt({10, 105}), -1); // the gap between rows
        QCOMPARE(grid.tileAt({300, 250}), -1); // where the sixth tile would be
        QCOMPARE(grid.tileAt({300, 150}), 3);
        // The bottom is exclusive and a last row smaller than the first means no rows. For 105 to
        // 112, row 0 has ended at 100 and row 1 starts at 112, which gives (1, 0).
        QCOMPARE(grid.rowsIn(0, 100), std::make_pair(0, 0));
        QCOMPARE(grid.rowsIn(105, 112), std::make_pair(1, 0)); // only a gap in view
        QCOMPARE(grid.rowsIn(-50, 5000), std::make_pair(0, 2));
        QCOMPARE(grid.rowsIn(400, 500), std::make_pair(0, -1));
    }

    // Rows start at 0, 112, 224 and 336. The view from 230 to 330 touches row 2 alone, so 6 to 8
    // come first, then 9 from the row below, then 3 to 5 from the row above.
    void fetchOrders_data()
    {
        QTest::addColumn<int>("top");
        QTest::addColumn<int>("bottom");
        QTest::addColumn<int>("ahead");
        QTest::addColumn<QList<int>>("order");
        // Three columns, rows 112 apart, 10 tiles (the last row holds one).
        QTest::newRow("top of the grid") << 0 << 150 << 1 << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8};
        QTest::newRow("middle, rows below then above") << 230 << 330 << 1 << QList<int>{6, 7, 8, 9, 3, 4, 5};
        QTest::newRow("end, nothing below") << 340 << 440 << 1 << QList<int>{9, 6, 7, 8};
        QTest::newRow("no rows ahead") << 120 << 200 << 0 << QList<int>{3, 4, 5};
        QTest::newRow("out of view") << 600 << 700 << 1 << QList<int>{};
    }
    void fetchOrders()
    {
        QFETCH(int, top);
        QFETCH(int, bottom);
        QFETCH(int, ahead);
        QFETCH(QList<int>, order);
        const GalleryGrid grid(636, 100, 10);
        QCOMPARE(grid.columns(), 3);
        QCOMPARE(grid.fetchOrder(top, bottom, ahead), order);
    }

    void pictureCacheStaysBounded()
    {
        QImage tile(10, 10, QImage::Format_RGB32); // 400 bytes
        PictureCache cache(1000);
        cache.insert(u"a"_s, tile);
        cache.insert(u"b"_s, tile);
        QVERIFY(cache.find(u"a"_s)); // a is now the more recently used
        // Two tiles cost 800; a third would make 1200, over the bound of 1000, so the least
        // recently used one, b, is dropped.
        cache.insert(u"c"_s, tile);
        QVERIFY(cache.contains(u"a"_s));
        QVERIFY(!cache.contains(u"b"_s));
        QCOMPARE(cache.cost(), 800);

        // Pinned pictures stay even over the bound; the rest give way.
        cache.setPinned({u"a"_s, u"c"_s, u"d"_s});
        cache.insert(u"d"_s, tile);
        QCOMPARE(cache.size(), 3);
        QCOMPARE(cache.cost(), 1200);
        // The pinned set is replaced, not added to, and the cache shrinks at once: with only d
        // pinned, a or c goes and 1200 becomes 800.
        cache.setPinned({u"d"_s});
        QCOMPARE(cache.cost(), 800);
        QVERIFY(cache.contains(u"d"_s));

        // The same key replaced counts once.
        cache.insert(u"d"_s, QImage(5, 5, QImage::Format_RGB32));
        QCOMPARE(cache.cost(), 400 + 100);
    }

    void decoding_data()
    {
        QTest::addColumn<QSize>("source");
        QTest::addColumn<int>("fit");
        QTest::addColumn<QSize>("box");
        QTest::addColumn<QSize>("decoded");
        // Scaled to the box height this picture is 600 by 150 and its mark 60 wide; the middle 280
        // columns start at 160, well clear of the mark. The fit travels as an int and is cast back
        // in decoding().
        QTest::newRow("large, filled") << QSize(4000, 1000) << int(PictureFit::fill) << QSize(280, 150) << QSize(280, 150);
        QTest::newRow("small, filled") << QSize(40, 30) << int(PictureFit::fill) << QSize(280, 150) << QSize(280, 150);
        QTest::newRow("large, fitted") << QSize(4000, 3000) << int(PictureFit::fit) << QSize(800, 800) << QSize(800, 600);
        QTest::newRow("small, fitted, kept") << QSize(40, 30) << int(PictureFit::fit) << QSize(800, 800) << QSize(40, 30);
    }
    void decoding()
    {
        QFETCH(QSize, source);
        QFETCH(int, fit);
        QFETCH(QSize, box);
        QFETCH(QSize, decoded);
        // JPEG loses detail, so the colour test below asks for more than 200 and not for pure
        // white. Green is what tells white from the red mark.
        for (const char* format : {"PNG", "JPEG"}) {
            const QImage image = decodePicture(encoded(source, format), box, PictureFit(fit));
            QCOMPARE(image.size(), decoded);
            // A filled picture keeps its middle: the red mark at the left edge is cut off.
            if (PictureFit(fit) == PictureFit::fill && source.width() * box.height() > box.width() * source.height())
                QVERIFY(qRed(image.pixel(1, box.height() / 2)) > 200 && qGreen(image.pixel(1, box.height() / 2)) > 200);
        }
    }

    // Bytes that cannot be read, no bytes at all and an invalid target size each give a null
    // image, which callers can test for.
    void undecodable()
    {
        // The start of a HEIC file: a format Qt has no reader for here.
        const QByteArray heic = QByteArray::fromHex("0000001866747970686569630000000068656963") + QByteArray(64, '\0');
        QVERIFY(decodePicture(heic, {280, 150}, PictureFit::fill).isNull());
        QVERIFY(decodePicture(QByteArray(), {280, 150}, PictureFit::fill).isNull());
        QVERIFY(decodePicture(encoded({10, 10}), {}, PictureFit::fit).isNull());
    }
};

QTEST_MAIN(GalleryLogicTest)
#include "tst_gallery_logic.moc"
