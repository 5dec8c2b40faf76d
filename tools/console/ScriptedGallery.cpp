/*
 * Serves image series, published pages and a chat search to a test console from the public lists
 * of a ScriptedGallery. install() creates the gallery and registers handlers that read those lists
 * at request time, so whatever addSeries(), loadDemo() or the caller puts in later shows up in the
 * next answer. The handlers hold the gallery weakly: the caller has to keep the returned pointer
 * for as long as the routes should work. Shot paths tie the parts together, as a path listed in a
 * series is also the key of its bytes in files.
 */
#include "tools/console/ScriptedGallery.h"

#include "tools/console/DemoFixture.h"

#include "tools/console/RecordedRequest.h"
#include "tools/console/Response.h"
#include "tools/console/ScriptedChat.h"
#include "tools/console/TestConsole.h"

#include <QBuffer>
#include <QDateTime>
#include <QImage>
#include <QImageWriter>
#include <QJsonObject>
#include <QLinearGradient>
#include <QPainter>

namespace zuvex::console {

namespace {

QString s(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Goes by the suffix alone, in lower case, and never looks at the bytes; addSeries() therefore has
// to pair each suffix with the format it encodes.
QByteArray contentType(const QString& path)
{
    if (path.endsWith(s(".png")))
        return "image/png";
    if (path.endsWith(s(".jpg")))
        return "image/jpeg";
    if (path.endsWith(s(".heic")))
        return "image/heic";
    return "application/octet-stream";
}

// Cuts from 40 characters before the match to 60 after it, with an ellipsis on each side where
// text was left out. A match of length 5 at 100 in a text of 300 gives characters 60 to 164 with
// both ellipses; at 10 in a text of 50 it gives the whole text and none.
QString snippetOf(const QString& text, qsizetype at, qsizetype length)
{
    const qsizetype from = std::max<qsizetype>(0, at - 40);
    const qsizetype to = std::min(text.size(), at + length + 60);
    return (from > 0 ? s("…") : QString()) + text.mid(from, to - from) + (to < text.size() ? s("…") : QString());
}

} // namespace

std::shared_ptr<ScriptedGallery> ScriptedGallery::install(TestConsole& console)
{
    auto gallery = std::make_shared<ScriptedGallery>();
    // Capturing the shared pointer itself would keep the gallery alive inside the handlers. With
    // the weak one, requests answer 503 "gone" once the caller lets go, and lock() holds the
    // gallery while one answer is made.
    std::weak_ptr<ScriptedGallery> weak = gallery;
    auto with = [weak](auto answer) {
        return [weak, answer](const RecordedRequest& r) {
            const auto g = weak.lock();
            return g ? answer(*g, r) : Response::error(503, s("gone"));
        };
    };
    console.route("GET", s("/api/studio"), with([](ScriptedGallery& g, const RecordedRequest&) {
        return Response::json(QJsonObject{{s("series"), g.series}});
    }));
    console.route("GET", s("/api/studio/file"), with([](ScriptedGallery& g, const RecordedRequest& r) {
        const QString path = r.queryValue("path");
        const auto it = g.files.constFind(path);
        if (it == g.files.cend())
            return Response::error(404, s("not_found"));
        return Response::bytes(*it, contentType(path));
    }));
    console.route("GET", s("/api/old/pages"), with([](ScriptedGallery& g, const RecordedRequest&) {
        return Response::json(QJsonObject{{s("pages"), g.pages}});
    }));
    console.route("GET", s("/api/old/search"), with([](ScriptedGallery& g, const RecordedRequest& r) {
        const QString query = r.queryValue("q");
        QJsonArray results;
        for (const ChatText& chat : g.chats) {
            // An empty query would match at position 0 of each text, so it is turned into "not
            // found" and yields no results. A chat found by its title alone is listed without a
            // snippet.
            const qsizetype inText = query.isEmpty() ? -1 : chat.text.indexOf(query, 0, Qt::CaseInsensitive);
            if (inText < 0 && (query.isEmpty() || !chat.title.contains(query, Qt::CaseInsensitive)))
                continue;
            QJsonObject hit{{s("project"), chat.project}, {s("chat"), chat.chat}};
            if (!chat.title.isEmpty())
                hit.insert(s("title"), chat.title);
            if (inText >= 0)
                hit.insert(s("snippet"), snippetOf(chat.text, inText, query.size()));
            results.append(hit);
        }
        return Response::json(QJsonObject{{s("results"), results}});
    }));
    return gallery;
}

QByteArray ScriptedGallery::picture(QSize size, QColor hue, int seed, const char* format)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient sky(0, 0, size.width(), size.height());
    sky.setColorAt(0, hue.lighter(140));
    sky.setColorAt(1, hue.darker(220));
    p.fillRect(image.rect(), sky);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const int side = std::min(size.width(), size.height());
    // Seeds from 0 up give three to six circles whose place, size and hue follow from seed and i.
    // With seed 2 at 1024x768 there are five, the first at (757, 168) with radius 192: 74% across,
    // 22% down, a quarter of the shorter side.
    for (int i = 0; i < 3 + seed % 4; ++i) {
        const QColor c = QColor::fromHsv((hue.hsvHue() + 40 * (i + seed)) % 360, 150, 240, 200);
        p.setBrush(c);
        const int r = side / (4 + i);
        const int x = (size.width() * ((seed * 37 + i * 53) % 100)) / 100;
        const int y = (size.height() * ((seed * 61 + i * 29) % 100)) / 100;
        p.drawEllipse(QPoint(x, y), r, r);
    }
    // Painting has to be finished before the writer reads the image.
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(85);
    writer.write(image);
    return bytes;
}

// 24 header bytes padded with 256 zeros; there is no picture data behind them.
QByteArray ScriptedGallery::heicBytes()
{
    return QByteArray::fromHex("00000018667479706865696300000000686569636d696631") + QByteArray(256, '\0');
}

void ScriptedGallery::addSeries(const QString& name, const QString& prompt, int count, double updatedAt, QColor hue,
                                QSize size)
{
    QJsonArray shots;
    for (int i = 0; i < count; ++i) {
        // The last shot becomes the contact sheet, but a lone shot stays a plain picture. A count
        // of 5 gives 01.png to 04.png and contact-sheet.jpg, a count of 1 just 01.png, and 0 a
        // series with no shots.
        const bool sheet = i == count - 1 && count > 1;
        const QString path = s("studio/") + name + u'/'
                           + (sheet ? s("contact-sheet.jpg") : QString::asprintf("%02d.png", i + 1));
        files.insert(path, picture(size, hue, i, sheet ? "JPEG" : "PNG"));
        shots.append(path);
    }
    series.append(QJsonObject{{s("name"), name},
                              {s("prompt"), prompt},
                              {s("shots"), shots},
                              {s("count"), count},
                              {s("updatedAt"), updatedAt},
                              {s("url"), s("https://studio.zuvex.example/series/") + name}});
}

// Appends to the lists without clearing them, so a second call would list the series, pages and
// chats twice.
void ScriptedGallery::loadDemo()
{
    const QJsonObject data = demo::fixture().value(s("gallery")).toObject();
    for (const QJsonValue& v : data.value(s("series")).toArray()) {
        const QJsonObject o = v.toObject();
        // An entry that brings its own "shots" is listed as it stands, and no pictures are made
        // for it.
        if (o.contains(s("shots"))) {
            series.append(o);
            continue;
        }
        const QJsonArray size = o.value(s("size")).toArray();
        addSeries(o.value(s("name")).toString(), o.value(s("prompt")).toString(), o.value(s("count")).toInt(),
                  demo::ago(o.value(s("minutesAgo"))), QColor::fromString(o.value(s("hue")).toString()),
                  size.size() == 2 ? QSize(size.at(0).toInt(), size.at(1).toInt()) : QSize(1024, 768));
        if (!o.contains(s("heicAt")))
            continue;
        // A shot in a format the application cannot show.
        const QString heic = s("studio/") + o.value(s("name")).toString() + s("/variant.heic");
        // Relies on addSeries() having just appended this series at the end. toObject() and
        // toArray() give copies, so the changed object has to be put back with replace(), and
        // "count" is renewed to include the extra shot.
        QJsonObject added = series.last().toObject();
        QJsonArray shots = added.value(s("shots")).toArray();
        shots.insert(o.value(s("heicAt")).toInt(), heic);
        files.insert(heic, heicBytes());
        added.insert(s("shots"), shots);
        added.insert(s("count"), shots.size());
        series.replace(series.size() - 1, added);
    }
    for (const QJsonValue& v : data.value(s("pages")).toArray()) {
        QJsonObject page = v.toObject();
        // take() reads the two helper keys and removes them, so they are not served with the page.
        const double at = demo::ago(page.take(s("minutesAgo")));
        const QString dated = page.take(s("dated")).toString();
        // Checks the untouched value because `page` has already lost the key; a page without
        // "minutesAgo" gets no date. "mtime" is written as a thousandth of the "updatedAt" figure.
        if (v.toObject().contains(s("minutesAgo")))
            page.insert(dated == s("mtime") ? s("mtime") : s("updatedAt"), dated == s("mtime") ? at / 1000 : at);
        pages.append(page);
    }
    for (const QJsonValue& v : data.value(s("chats")).toArray())
        chats.append({v[s("project")].toString(), v[s("chat")].toString(), v[s("title")].toString(), v[s("text")].toString()});
}

} // namespace zuvex::console
