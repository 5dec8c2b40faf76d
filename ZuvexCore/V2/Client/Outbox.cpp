/*
 * Keeps writes that could not reach the console in a queue held both in memory and in a JSON file,
 * and sends them later. The constructor loads the file; send tries the transport at once and hands
 * a failed write to enqueue, and flush works through m_items from the front. Changes to the queue
 * end in save, which rewrites the whole file. Both coroutines give up control while they await the
 * transport, so each takes a watch on m_life first and checks it before touching members again,
 * and m_flushing keeps two flushes from overlapping.
 */
#include "ZuvexCore/V2/Client/Outbox.h"

#include "ZuvexCore/Support/Json.h"
#include "ZuvexCore/Support/Logging.h"
#include "ZuvexCore/V2/Client/V2Failure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

#include <cmath>

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

// The file keeps times as seconds since 2001-01-01 00:00:00 UTC.
constexpr qint64 referenceEpochMs = 978307200000;

// Milliseconds survive as the fraction: an instant 1500 ms after the reference epoch is written as
// 1.5.
double fileSeconds(const QDateTime& time)
{
    return double(time.toMSecsSinceEpoch() - referenceEpochMs) / 1000.0;
}

QDateTime fromFileSeconds(double seconds)
{
    // The bound keeps the conversion in range: 1e13 seconds is 1e16 ms, which fits a qint64, while
    // llround has no defined result for a value too large for its type or for NaN.
    if (!std::isfinite(seconds) || std::abs(seconds) > 1e13)
        json::detail::fail("expected a time");
    // Rounded, not cut, because most decimal fractions have no exact double and truncation could
    // lose a millisecond.
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(seconds * 1000.0)) + referenceEpochMs, Qt::UTC);
}

QJsonObject itemJson(const OutboxItem& item)
{
    QJsonObject object{{"id"_L1, item.id},
                       {"method"_L1, item.method},
                       {"path"_L1, item.path},
                       {"label"_L1, item.label},
                       {"createdAt"_L1, fileSeconds(item.createdAt)}};
    // Base64 because a body may hold bytes that are not valid text. An absent body writes no key,
    // so it reads back as absent and not as empty.
    if (item.body)
        object.insert("body"_L1, QString::fromLatin1(item.body->toBase64()));
    // Optional keys of their own: older files lack them and older readers ignore them.
    if (!item.query.isEmpty()) {
        QJsonArray query;
        for (const QueryItem& q : item.query) {
            QJsonObject entry{{"name"_L1, q.name}};
            // A name without a value stays distinct from a name with an empty one, as the reader
            // decodes a missing key to no value.
            if (q.value)
                entry.insert("value"_L1, *q.value);
            query.append(entry);
        }
        object.insert("query"_L1, query);
    }
    if (item.contentType)
        object.insert("contentType"_L1, *item.contentType);
    return object;
}

// Throws at the first member that does not fit. load catches that for each entry, so one bad item
// does not cost the others.
OutboxItem itemFromJson(const QJsonValue& value)
{
    if (!value.isObject())
        json::detail::fail("expected an object");
    const QJsonObject object = value.toObject();
    OutboxItem item;
    item.id = json::decodeMember<QString>(object, "id");
    item.method = json::decodeMember<QString>(object, "method");
    item.path = json::decodeMember<QString>(object, "path");
    // The outbox only ever keeps plain V2 paths; anything else in the file is not one of its items.
    if (!isSafeV2Path(item.path))
        json::detail::fail("path: not a V2 path");
    item.label = json::decodeMember<QString>(object, "label");
    item.createdAt = fromFileSeconds(json::decodeMember<double>(object, "createdAt"));
    if (const auto body = json::decodeMember<std::optional<QString>>(object, "body")) {
        // Strict decoding: without the abort flag Qt skips invalid characters, and a damaged body
        // would be queued as different bytes.
        auto decoded = QByteArray::fromBase64Encoding(body->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            json::detail::fail("body: expected Base64");
        item.body = std::move(*decoded);
    }
    // A missing or null query means none; any other value that is not an array rejects the item.
    if (const QJsonValue query = object.value("query"_L1); !query.isUndefined() && !query.isNull()) {
        if (!query.isArray())
            json::detail::fail("query: expected an array");
        for (const QJsonValue& entry : query.toArray()) {
            if (!entry.isObject())
                json::detail::fail("query: expected an object");
            const QJsonObject e = entry.toObject();
            item.query.append(QueryItem{json::decodeMember<QString>(e, "name"),
                                        json::decodeMember<std::optional<QString>>(e, "value")});
        }
    }
    item.contentType = json::decodeMember<std::optional<QString>>(object, "contentType");
    return item;
}

bool isSuccess(int status)
{
    return status >= 200 && status <= 299;
}

} // namespace

Outbox::Outbox(QString filePath)
    : m_filePath(std::move(filePath))
{
    load();
}

Outbox::~Outbox()
{
    // A send or flush still waiting for its reply sees its watch turn false when it resumes, and
    // so leaves the destroyed members alone.
    m_life.release();
}

Outbox& Outbox::shared()
{
    static Outbox outbox(defaultFilePath());
    return outbox;
}

QString Outbox::defaultFilePath()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        base = QDir::tempPath();
    return base + u"/ZUVEXI/outbox-v2.json"_s;
}

void Outbox::load()
{
    QFile file(m_filePath);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return;
    const QByteArray content = file.readAll();
    // Closed before the rename below, since some platforms refuse to move an open file.
    file.close();

    int unreadable = 0;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(content, &error);
    // A file that does not parse, or whose top level is not an array, counts as one unreadable
    // item and leaves the queue empty.
    if (error.error != QJsonParseError::NoError || !document.isArray()) {
        unreadable = 1;
    } else {
        for (const QJsonValue& value : document.array()) {
            try {
                m_items.append(itemFromJson(value));
            } catch (const JsonDecodeError&) {
                ++unreadable;
            }
        }
    }
    if (unreadable == 0)
        return;
    // The file as it was stays beside the queue for whoever wants to look; the readable items go on.
    const QString aside = m_filePath + u".bad"_s;
    // QFile::rename does not overwrite, so an earlier ".bad" file has to go first; only the latest
    // one is kept.
    QFile::remove(aside);
    const bool moved = QFile::rename(m_filePath, aside);
    feedLog(u"outbox: "_s + QString::number(unreadable) + u" unreadable item(s) in "_s + m_filePath
                + (moved ? u", the file is kept as "_s + aside : u", the file could not be moved aside"_s),
            QtWarningMsg);
    // After the move nothing is left at m_filePath, so the readable items are written back. With
    // three entries and one unreadable, the ".bad" file holds all three and the new file two.
    if (moved && !m_items.isEmpty())
        save();
}

bool Outbox::enqueue(OutboxItem item)
{
    // Taken before the append and the trim, so a failed save also brings back the oldest items
    // that gave way. With 100 queued, a new item makes 101 and the first is removed.
    QList<OutboxItem> before = m_items;
    m_items.append(std::move(item));
    while (m_items.size() > maxItems)
        m_items.removeFirst();
    if (save())
        return true;
    // Not on disk, so not kept: a restart would lose it while the caller thinks it waits.
    m_items = std::move(before);
    return false;
}

QCoro::Task<QByteArray> Outbox::send(V2Request request, QString label, std::shared_ptr<V2Transport> transport)
{
    // Taken before the first suspension, while the outbox surely exists. The request, label and
    // transport are by-value parameters, so they live in the coroutine frame across the await.
    const LifeGuard::Watch alive = m_life.watch();
    auto sending = transport->send(request);
    std::optional<V2Transport::Reply> reply;
    std::exception_ptr failure;
    try {
        reply = co_await sending;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // If the outbox was destroyed during the await there is no queue to join, so the caller
        // gets the transport's failure, just as for a request that cannot be kept.
        std::optional<OutboxItem> item = alive ? OutboxItem::of(request, label, QDateTime::currentDateTimeUtc())
                                               : std::nullopt;
        if (!item)
            throw V2Failure::from(failure);
        if (!enqueue(std::move(*item)))
            throw V2Failure::from(failure);
        // Reached only once the item is on disk, so this exception tells the caller that the write
        // waits rather than that it was lost.
        throw OutboxQueued(label);
    }
    if (!isSuccess(reply->status))
        throw V2Failure(reply->status, reply->data, request);
    co_return reply->data;
}

QCoro::Task<Outbox::FlushResult> Outbox::flush(std::shared_ptr<V2Transport> transport, QDateTime now)
{
    // A second call during a running flush sends nothing and reports the current count; otherwise
    // both could send the same first item.
    if (m_flushing)
        co_return FlushResult{0, 0, queuedCount()};
    if (m_items.isEmpty())
        co_return FlushResult{};
    m_flushing = true;
    const LifeGuard::Watch alive = m_life.watch();

    const qint64 maxAgeMs = qint64(maxAge.count()) * 1000;
    // The limit is 86,400,000 ms: an item of exactly that age stays, one a millisecond older goes.
    // These removals are not counted in dropped.
    m_items.removeIf([&](const OutboxItem& item) { return item.createdAt.msecsTo(now) > maxAgeMs; });
    if (m_items.isEmpty()) {
        save();
        m_flushing = false;
        co_return FlushResult{};
    }

    FlushResult result;
    while (!m_items.isEmpty()) {
        // A copy, because enqueue or clear may change m_items during the await and a reference
        // into the list could dangle.
        const OutboxItem item = m_items.first();
        auto sending = transport->send(item.request());
        std::optional<V2Transport::Reply> reply;
        try {
            reply = co_await sending;
        } catch (...) {
            // The console is out of reach: the item waits for the next flush.
        }
        // Checked before any member is used, m_flushing included; result is local to the coroutine
        // and can still be returned.
        if (!alive)
            co_return result;
        if (!reply)
            break;
        const int status = reply->status;
        // The item stays at the front and later ones are not tried, so the order holds. Three
        // items answered 200, 404 and 503 give sent 1, dropped 1, remaining 1.
        if (status == 401 || status == 403 || status >= 500)
            break;
        if (isSuccess(status))
            ++result.sent;
        else
            ++result.dropped;
        // By id: an append may have trimmed it, or a clear emptied the queue, meanwhile.
        if (m_items.removeIf([&](const OutboxItem& queued) { return queued.id == item.id; }) > 0)
            save();
    }
    // Also covers a loop that stopped at its first item, where the removal of items that were too
    // old has not been written yet.
    save();
    m_flushing = false;
    result.remaining = queuedCount();
    co_return result;
}

void Outbox::clear()
{
    // A flush waiting for a reply finds its item gone afterwards, but still counts that reply.
    m_items.clear();
    save();
}

bool Outbox::save()
{
    if (m_items.isEmpty()) {
        // An empty queue is stored as no file at all. The result asks whether the file is gone,
        // since remove also returns false when there was none.
        QFile::remove(m_filePath);
        return !QFile::exists(m_filePath);
    }
    auto failed = [this] {
        feedLog(u"outbox: the queue could not be written to "_s + m_filePath, QtWarningMsg);
        return false;
    };
    const QFileInfo info(m_filePath);
    QDir folder = info.absoluteDir();
    if (!folder.exists()) {
        if (!folder.mkpath(u"."_s))
            return failed();
        // Only a folder created here is narrowed to its owner; an existing one keeps its
        // permissions.
        QFile::setPermissions(folder.absolutePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    QJsonArray array;
    for (const OutboxItem& item : m_items)
        array.append(itemJson(item));

    // QSaveFile writes to a temporary file and replaces the target on commit, so returning early
    // leaves the previous queue file in place.
    QSaveFile file(m_filePath);
    if (!file.open(QIODevice::WriteOnly))
        return failed();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QByteArray bytes = QJsonDocument(array).toJson(QJsonDocument::Compact);
    // Flushed first: a commit does not see a buffered write that failed (a full disk), and would
    // put a cut file in place of the whole one.
    if (file.write(bytes) != bytes.size() || !file.flush() || !file.commit())
        return failed();
    return true;
}

} // namespace zuvex
