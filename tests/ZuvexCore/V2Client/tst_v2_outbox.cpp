// The offline outbox against the test console: bounds, order, what each answer does to an item,
// a console that fails midway, the file read back after a restart, an unreadable item, and the
// file's permissions.

#include "ZuvexCore/V2/Client/Outbox.h"
#include "ZuvexCore/V2/Client/V2Failure.h"

#include "V2ClientTest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <QRegularExpression>
#include <QStandardPaths>

#include <csignal>

#include <sys/resource.h>

using namespace Qt::StringLiterals;
using namespace zuvex;
using console::HttpFault;
using console::RecordedRequest;
using console::Response;
using test::await;

// Data rows carry this struct in QTest columns, which hold their values by meta type. Its three
// numbers are the items sent, the items refused for good and the items still queued: answers 200
// and 403 to a queue of three give {1, 0, 2}.
Q_DECLARE_METATYPE(zuvex::Outbox::FlushResult)

namespace {

// A fixed clock. Items are stamped with it and flush() takes its "now" as an argument, so ages
// come out the same on any day the tests run.
const QDateTime t0 = QDateTime(QDate(2026, 12, 1), QTime(12, 0), Qt::UTC);

QString touchPath(int n)
{
    return u"/api/v2/todos/t%1/touch"_s.arg(n);
}

// The result of OutboxItem::of() is dereferenced unchecked, so this helper suits only requests the
// outbox is able to keep; the paths from touchPath() are such.
OutboxItem item(int n, QDateTime createdAt = t0, std::optional<QByteArray> body = std::nullopt)
{
    return *OutboxItem::of(V2Request{u"POST"_s, touchPath(n), {}, std::move(body), std::nullopt}, u"Дело %1"_s.arg(n),
                           std::move(createdAt));
}

// A missing file, broken JSON and a top-level object all come back as an empty array. A test that
// must tell "no file" from "no items" has to ask QFile::exists() as well.
QJsonArray fileArray(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).array();
}

// Creates the parent folders first, since QFile does not. A failed QVERIFY here marks the test as
// failed but returns from this helper alone, so the caller still runs on. The content is flushed
// when the QFile goes out of scope.
void writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

} // namespace

// One console serves the whole run, while init() gives each test a new folder and wipes the
// console's routes, requests and faults. A test then fills m_statuses, if it wants anything but
// 200, before it flushes. Outbox objects are built per test, and a second one on the same path
// stands for a restart of the program.
class TestV2Outbox : public QObject
{
    Q_OBJECT

    console::TestConsole m_console;
    // Held by pointer so that init() can put a new folder in its place; the previous one is then
    // deleted with all that a test left in it.
    std::unique_ptr<QTemporaryDir> m_dir;
    QList<int> m_statuses; // the console's answers to the touches, in order; 200 when run out
    // The position in m_statuses of the next answer. It runs on across several flushes in one test
    // and goes back to 0 in init().
    int m_answered = 0;

    // The ZUVEXI folder does not exist when a test starts, so the outbox has to create it with its
    // first write.
    QString filePath() const { return m_dir->filePath(u"ZUVEXI/outbox-v2.json"_s); }

    //! How many times the console accepted (2xx) a request to each path.
    QHash<QByteArray, int> accepted() const
    {
        // Keyed by the path as it came over the wire, escapes included, so a lookup needs the same
        // raw bytes. Refused requests are left out, which lets a test tell a retry after a refusal
        // from an item delivered twice.
        QHash<QByteArray, int> counts;
        for (const RecordedRequest& r : m_console.requests())
            if (r.responseStatus >= 200 && r.responseStatus <= 299)
                ++counts[r.rawPath];
        return counts;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true); // the shared outbox must not read the user's file
        // Port 0 means the console did not start. When initTestCase() fails, QTest runs none of
        // the test functions.
        QVERIFY(m_console.start() != 0);
    }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        // The console outlives the single test, so routes, faults and recorded requests of the
        // test before would otherwise still be there and upset the counts below.
        m_console.clearRoutes();
        m_console.clearRequests();
        m_console.clearFaults();
        m_statuses.clear();
        m_answered = 0;
        // The handler reads m_statuses when a request arrives, not when the route is made, so a
        // test may set the list after init(). With {404, 200, 503} the first touch gets 404, the
        // third 503, and a fourth would get 200.
        m_console.route("*", u"/api/v2/todos/{id}/touch"_s, [this](const RecordedRequest&) {
            const int status = m_answered < m_statuses.size() ? m_statuses.at(m_answered) : 200;
            ++m_answered;
            return Response::json(QJsonObject{{u"ok"_s, true}}, status);
        });
    }

    void sharedOutboxLivesInTheUsersDataFolder()
    {
        // Both sides are computed under the test mode switched on in initTestCase(), so the
        // expected path is the test location as well.
        QCOMPARE(Outbox::defaultFilePath(),
                 QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/ZUVEXI/outbox-v2.json"_s);
        // The addresses are compared, not the contents: both calls must hand out one and the same
        // object.
        QCOMPARE(&Outbox::shared(), &Outbox::shared());
        QCOMPARE(Outbox::shared().filePath(), Outbox::defaultFilePath());
    }

    void appendingBeyondTheBoundDropsTheOldest()
    {
        // With a bound of 100, the 101st item pushes out number 1 and leaves 2 to 101. Each
        // enqueue() still reports success, the last one too, because the new item was saved.
        Outbox outbox(filePath());
        for (int n = 1; n <= 101; ++n)
            QVERIFY(outbox.enqueue(item(n)));
        QCOMPARE(outbox.queuedCount(), Outbox::maxItems);
        QCOMPARE(outbox.queued().first().path, touchPath(2));
        QCOMPARE(outbox.queued().last().path, touchPath(101));
        // The file must follow the same bound as memory; otherwise item 1 would be back after a
        // restart.
        const QJsonArray file = fileArray(filePath());
        QCOMPARE(file.size(), 100);
        QCOMPARE(file.last().toObject().value(u"path"_s).toString(), touchPath(101));
        QCOMPARE(file.first().toObject().value(u"path"_s).toString(), touchPath(2));
    }

    void anItemThatCannotBeSavedLeavesTheQueueAsItWas()
    {
        // The queue is filled to its bound first, so the failing enqueue() would both add item 101
        // and drop item 1. Undoing just the append would leave 99 items, which is why count, first
        // and last are all checked.
        const QString folder = m_dir->filePath(u"sub"_s);
        Outbox outbox(folder + u"/outbox-v2.json"_s);
        for (int n = 1; n <= Outbox::maxItems; ++n)
            QVERIFY(outbox.enqueue(item(n)));
        // The folder has to go before a plain file can take its name. From then on the outbox can
        // neither write into "sub" nor create it again.
        QVERIFY(QDir(folder).removeRecursively());
        writeFile(folder, "a file where the folder should be");
        // Must be set up before the call that warns. QTest also fails the test if the announced
        // message never comes, so this checks the warning as well.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"outbox: the queue could not be written to .*sub"_s));
        QVERIFY(!outbox.enqueue(item(101)));
        QCOMPARE(outbox.queuedCount(), Outbox::maxItems);
        QCOMPARE(outbox.queued().first().path, touchPath(1));
        QCOMPARE(outbox.queued().last().path, touchPath(100));
    }

    void aFullDiskLeavesTheSavedQueueWhole()
    {
        const QString path = m_dir->filePath(u"outbox-v2.json"_s);
        Outbox outbox(path);
        QVERIFY(outbox.enqueue(item(1)));
        // The bytes on disk are kept as the yardstick: after the failed write the file must match
        // them exactly, not merely parse.
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QByteArray before = saved.readAll();
        saved.close();
        {
            // Files of this process cannot grow past what is there now, as on a full disk.
            ::signal(SIGXFSZ, SIG_IGN);
            // With SIGXFSZ ignored, a write past the limit fails with an error; by default the
            // signal would end the whole test process.
            rlimit limit{};
            ::getrlimit(RLIMIT_FSIZE, &limit);
            const rlimit kept = limit;
            // Just the soft limit goes down, so the process may raise it again without special
            // rights. The limit is the size of the one-item file, and a file with two items needs
            // more than that.
            limit.rlim_cur = rlim_t(before.size());
            ::setrlimit(RLIMIT_FSIZE, &limit);
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"outbox: the queue could not be written"_s));
            // The result is stored and checked after the limit is restored. A QVERIFY here would
            // return on failure with the limit still in force, and later tests could not write
            // their files.
            const bool written = outbox.enqueue(item(2));
            ::setrlimit(RLIMIT_FSIZE, &kept);
            QVERIFY(!written);
        }
        // A write that truncated the saved file before the new content was complete would show
        // here as a short or empty file.
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), before);
        QCOMPARE(outbox.queuedCount(), 1);
    }

    void flushSendsOldestFirst()
    {
        Outbox outbox(filePath());
        // A different body for each number shows that bodies stay with their own paths, not just
        // that the paths are in order.
        for (int n = 1; n <= 5; ++n)
            outbox.enqueue(item(n, t0, "{\"n\":"_ba + QByteArray::number(n) + "}"));
        test::ConsoleClient client(m_console);
        // The extra parentheses are needed: braces do not shield commas from the preprocessor, and
        // QCOMPARE would see too many arguments.
        QCOMPARE(await(outbox.flush(client.transport, t0)), (Outbox::FlushResult{5, 0, 0}));
        const QList<RecordedRequest> sent = m_console.requests();
        QCOMPARE(sent.size(), 5);
        for (int n = 1; n <= 5; ++n) {
            QCOMPARE(sent.at(n - 1).rawPath, touchPath(n).toUtf8());
            QCOMPARE(sent.at(n - 1).body, "{\"n\":"_ba + QByteArray::number(n) + "}");
            // The items were made without a content type, so a body on its own goes out as JSON.
            QCOMPARE(sent.at(n - 1).header("Content-Type"), "application/json"_ba);
        }
        // An emptied queue leaves no file at all, not a file with an empty array.
        QVERIFY(!QFile::exists(filePath()));
    }

    void ageBound_data()
    {
        QTest::addColumn<qint64>("ageMs");
        QTest::addColumn<Outbox::FlushResult>("expected");
        QTest::addColumn<int>("requests");
        // 24 hours are 86400000 ms, and an item of exactly that age still goes out; one
        // millisecond more and it does not.
        QTest::newRow("exactly a day: sent") << qint64(86400000) << Outbox::FlushResult{1, 0, 0} << 1;
        // An item gone by age appears in none of the three numbers, so the result is the same as
        // for an empty queue.
        QTest::newRow("just over a day: removed, not counted") << qint64(86400001) << Outbox::FlushResult{0, 0, 0} << 0;
    }

    void ageBound()
    {
        QFETCH(qint64, ageMs);
        QFETCH(Outbox::FlushResult, expected);
        QFETCH(int, requests);
        Outbox outbox(filePath());
        outbox.enqueue(item(1, t0));
        test::ConsoleClient client(m_console);
        QCOMPARE(await(outbox.flush(client.transport, t0.addMSecs(ageMs))), expected);
        QCOMPARE(m_console.requests().size(), requests);
        // Sent or expired, the item has left the queue, and the file goes with the last one.
        QVERIFY(!QFile::exists(filePath()));
    }

    void onlyTheOldItemsGoByAge()
    {
        Outbox outbox(filePath());
        outbox.enqueue(item(1, t0));
        // At the flush item 1 is 86460 s old, 60 s past the bound, while item 2 is 82860 s old and
        // still goes. The expired item at the head must not hold up the one behind it.
        outbox.enqueue(item(2, t0.addSecs(3600)));
        test::ConsoleClient client(m_console);
        QCOMPARE(await(outbox.flush(client.transport, t0.addSecs(86400 + 60))), (Outbox::FlushResult{1, 0, 0}));
        QCOMPARE(m_console.requests().size(), 1);
        QCOMPARE(m_console.requests().first().rawPath, touchPath(2).toUtf8());
    }

    void emptyFlushTouchesNoFile()
    {
        Outbox outbox(filePath());
        test::ConsoleClient client(m_console);
        QCOMPARE(await(outbox.flush(client.transport, t0)), (Outbox::FlushResult{0, 0, 0}));
        // Nothing was ever saved here, so flushing an empty queue must not create the file either.
        QVERIFY(!QFile::exists(filePath()));
        QVERIFY(m_console.requests().isEmpty());
    }

    void answers_data()
    {
        QTest::addColumn<QList<int>>("statuses");
        QTest::addColumn<Outbox::FlushResult>("expected");
        QTest::addColumn<QList<int>>("left"); // the items still queued, by number
        // 404 drops item 1, 200 sends item 2, and 503 ends the flush with item 3 kept: one sent,
        // one dropped, one left.
        QTest::newRow("404, 200, 503") << QList<int>{404, 200, 503} << Outbox::FlushResult{1, 1, 1} << QList<int>{3};
        // A 401 ends the flush at the first item. Items 2 and 3 are not tried, and all three stay
        // for a later flush.
        QTest::newRow("401 first") << QList<int>{401} << Outbox::FlushResult{0, 0, 3} << QList<int>{1, 2, 3};
        QTest::newRow("403 second") << QList<int>{200, 403} << Outbox::FlushResult{1, 0, 2} << QList<int>{2, 3};
        QTest::newRow("500 stops") << QList<int>{500} << Outbox::FlushResult{0, 0, 3} << QList<int>{1, 2, 3};
        // These answers would not change on a retry, so the flush drops the item and goes on to
        // the next. A 302 is treated as a refusal like 400 and 409.
        QTest::newRow("other refusals drop") << QList<int>{400, 409, 302} << Outbox::FlushResult{0, 3, 0} << QList<int>{};
        QTest::newRow("all taken") << QList<int>{200, 201, 204} << Outbox::FlushResult{3, 0, 0} << QList<int>{};
    }

    void answers()
    {
        QFETCH(QList<int>, statuses);
        QFETCH(Outbox::FlushResult, expected);
        QFETCH(QList<int>, left);
        // Set here and not in the data function, because init() clears the list before every row.
        m_statuses = statuses;
        Outbox outbox(filePath());
        for (int n = 1; n <= 3; ++n)
            outbox.enqueue(item(n));
        test::ConsoleClient client(m_console);
        QCOMPARE(await(outbox.flush(client.transport, t0)), expected);
        QList<int> queued;
        // Cuts the number out of the path: after the prefix "2/touch" remains, and the section
        // before the slash is 2.
        for (const OutboxItem& i : outbox.queued())
            queued.append(i.path.mid(u"/api/v2/todos/t"_s.size()).section(u'/', 0, 0).toInt());
        QCOMPARE(queued, left);
        // The file says what memory says.
        QCOMPARE(Outbox(filePath()).queued(), outbox.queued());
    }

    // A console that refuses, then hangs up, midway: nothing is lost and nothing it accepted is
    // sent again, across three flushes and a restart between them.
    void consoleFailingMidway()
    {
        {
            // Items 1 to 3 are accepted, item 4 gets the 503 and stays with the six behind it. The
            // scope ends the outbox, so the next block knows only what the file says.
            Outbox outbox(filePath());
            for (int n = 1; n <= 10; ++n)
                outbox.enqueue(item(n));
            m_statuses = {200, 200, 200, 503};
            test::ConsoleClient client(m_console);
            QCOMPARE(await(outbox.flush(client.transport, t0)), (Outbox::FlushResult{3, 0, 7}));
        }
        {
            // The fourth status was used up by the first flush, so from here touches are answered
            // with 200 unless a fault steps in.
            Outbox restarted(filePath());
            QCOMPARE(restarted.queuedCount(), 7);
            QCOMPARE(restarted.queued().first().path, touchPath(4));
            // The sixth item is read and the connection closed without an answer.
            m_console.addFault(HttpFault::route("POST", u"/api/v2/todos/t6/touch"_s).hangUp().times(1));
            test::ConsoleClient client(m_console);
            // Items 4 and 5 go out, then the connection breaks on item 6. Without an answer it
            // counts as not delivered and stays at the head, in front of 7 to 10.
            QCOMPARE(await(restarted.flush(client.transport, t0)), (Outbox::FlushResult{2, 0, 5}));
            QCOMPARE(restarted.queued().first().path, touchPath(6));
            // The fault was good for one request, so the same outbox now sends the remaining five.
            QCOMPARE(await(restarted.flush(client.transport, t0)), (Outbox::FlushResult{5, 0, 0}));
        }
        // The three flushes took 3, 2 and 5 items. Ten paths with a count of one each rule out
        // both a lost item and a second delivery.
        const QHash<QByteArray, int> counts = accepted();
        QCOMPARE(counts.size(), 10);
        for (int n = 1; n <= 10; ++n)
            QCOMPARE(counts.value(touchPath(n).toUtf8()), 1);
        QVERIFY(!QFile::exists(filePath()));
    }

    // While a flush waits for the console: a second flush returns at once and touches nothing,
    // and an item appended meanwhile goes out with the same flush, after those ahead of it.
    void flushWhileFlushing()
    {
        Outbox outbox(filePath());
        for (int n = 1; n <= 2; ++n)
            outbox.enqueue(item(n));
        // Holds back the answer to item 1 for 300 ms, which leaves the first flush waiting while
        // the second flush and the new item come in.
        m_console.addFault(HttpFault::route("POST", u"/api/v2/todos/t1/touch"_s).delay(300).times(1));
        test::ConsoleClient client(m_console);
        std::optional<Outbox::FlushResult> first;
        // The coroutine reaches its captures through the lambda object, so the lambda needs a name
        // and must outlive the task. Being declared before the task, it is destroyed after it.
        auto runner = [&]() -> QCoro::Task<void> {
            auto flushing = outbox.flush(client.transport, t0);
            first = co_await flushing;
        };
        // A QCoro task starts running at once and goes on up to its first wait, so the flush is
        // under way when this line returns.
        QCoro::Task<void> running = runner();
        // Without this wait the second flush could come before the console has item 1, and the
        // test would not show an overlap.
        QVERIFY(m_console.waitForRequest([](const RecordedRequest& r) { return r.rawPath == "/api/v2/todos/t1/touch"; }));
        const QByteArray before = fileArray(filePath()).isEmpty() ? QByteArray() : QJsonDocument(fileArray(filePath())).toJson();
        // The item on its way still counts as queued until its answer is in, hence 2 left and not
        // 1.
        QCOMPARE(await(outbox.flush(client.transport, t0)), (Outbox::FlushResult{0, 0, 2}));
        QCOMPARE(QJsonDocument(fileArray(filePath())).toJson(), before);
        outbox.enqueue(item(3));
        QVERIFY(test::runUntil([&] { return first.has_value(); }));
        // All three belong to the first flush, so it has to look at the queue again after each
        // answer and not work from a copy made at the start.
        QCOMPARE(*first, (Outbox::FlushResult{3, 0, 0}));
        QList<QByteArray> order;
        for (const RecordedRequest& r : m_console.requests())
            order.append(r.rawPath);
        // Exactly three requests: the second flush sent nothing, and item 1 did not go out twice.
        QCOMPARE(order, (QList<QByteArray>{touchPath(1).toUtf8(), touchPath(2).toUtf8(), touchPath(3).toUtf8()}));
    }

    void clearDeletesTheFile()
    {
        Outbox outbox(filePath());
        outbox.enqueue(item(1));
        QVERIFY(QFile::exists(filePath()));
        outbox.clear();
        QCOMPARE(outbox.queuedCount(), 0);
        QVERIFY(!QFile::exists(filePath()));
        // A new outbox on the same path finds nothing, so the cleared items do not return after a
        // restart.
        QCOMPARE(Outbox(filePath()).queuedCount(), 0);
    }

    // Everything a write was made with comes back after a restart and is sent as it was made:
    // the body, the query and an upload's content type.
    void restartReadsTheFileBack()
    {
        // The body starts with a zero byte and is not valid UTF-8, so it survives neither as a C
        // string nor as JSON text. The query has one name with a value and one without, which is
        // not the same as an empty value.
        const V2Request upload{u"POST"_s, u"/api/v2/dispatch/files"_s, {{u"name"_s, u"отчёт.txt"_s}, {u"flag"_s, std::nullopt}},
                               "\x00\xFFraw"_ba, V2Request::binary};
        // The escaped slash belongs to the id. Decoded on the way, it would split the id into two
        // path segments and miss the route.
        const V2Request answer{u"POST"_s, u"/api/v2/decisions/d%2F1/answer"_s, {}, R"({"option":"a"})"_ba, std::nullopt};
        const V2Request bare{u"POST"_s, touchPath(1), {}, std::nullopt, std::nullopt};
        QList<OutboxItem> made;
        {
            Outbox outbox(filePath());
            for (const V2Request& r : {upload, answer, bare}) {
                made.append(*OutboxItem::of(r, u"Запись"_s, t0.addMSecs(1234)));
                outbox.enqueue(made.last());
            }
        }
        const QJsonArray file = fileArray(filePath());
        QCOMPARE(file.size(), 3);
        // An absent body leaves its key out; a null or empty string would blur "no body" with
        // "empty body".
        QVERIFY(!file.at(2).toObject().contains(u"body"_s));
        QCOMPARE(file.at(1).toObject().value(u"body"_s).toString(), QString::fromLatin1(R"({"option":"a"})"_ba.toBase64()));
        // The file counts seconds from 1 January 2001 UTC, which is 978307200 in Unix time, with
        // milliseconds as the fraction. For t0 plus 1234 ms that gives 817819201.234.
        QCOMPARE(file.at(0).toObject().value(u"createdAt"_s).toDouble(), double(t0.toSecsSinceEpoch() - 978307200) + 1.234);
        // Upper case and no braces, unlike the default text of QUuid.
        QVERIFY(QRegularExpression(u"^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"_s)
                    .match(file.at(0).toObject().value(u"id"_s).toString())
                    .hasMatch());

        Outbox restarted(filePath());
        QCOMPARE(restarted.queued(), made);
        QCOMPARE(restarted.queued().at(0).request(), upload);

        // init() sets up the touch route alone, which serves the bare request; the other two paths
        // need their own.
        m_console.route("POST", u"/api/v2/dispatch/files"_s, [](const RecordedRequest&) {
            return Response::json(QJsonObject{{u"file"_s, u"f"_s}, {u"name"_s, u"n"_s}, {u"size"_s, 3}});
        });
        m_console.route("POST", u"/api/v2/decisions/{id}/answer"_s, [](const RecordedRequest&) { return Response::json(QJsonObject{}); });
        test::ConsoleClient client(m_console);
        // The items are stamped 1234 ms later than the clock given here. An item from the future
        // is not taken for an expired one.
        QCOMPARE(await(restarted.flush(client.transport, t0)), (Outbox::FlushResult{3, 0, 0}));
        const QList<RecordedRequest> sent = m_console.requests();
        // The name is sent as percent-encoded UTF-8, and "flag" goes out without an equals sign,
        // as it was made.
        QCOMPARE(sent.at(0).rawQuery, "name=%D0%BE%D1%82%D1%87%D1%91%D1%82.txt&flag"_ba);
        QCOMPARE(sent.at(0).header("Content-Type"), "application/octet-stream"_ba);
        QCOMPARE(sent.at(0).body, "\x00\xFFraw"_ba);
        QCOMPARE(sent.at(1).rawPath, "/api/v2/decisions/d%2F1/answer"_ba);
        QCOMPARE(sent.at(1).header("Content-Type"), "application/json"_ba);
        // With no body there is nothing to describe, so the JSON default does not apply.
        QVERIFY(!sent.at(2).hasHeader("Content-Type"));
        QVERIFY(sent.at(2).body.isEmpty());
    }

    // Older files have neither query nor content type; they read as before.
    void olderFileReads()
    {
        // The slashes are escaped as JSON allows and must read as plain ones. The id is no UUID
        // and is accepted all the same, and the time, 817819200.5, is t0 plus half a second.
        writeFile(filePath(), R"([{"id":"A","method":"POST","path":"\/api\/v2\/todos\/t1\/touch","label":"L","createdAt":817819200.5}])");
        Outbox outbox(filePath());
        QCOMPARE(outbox.queuedCount(), 1);
        const OutboxItem read = outbox.queued().first();
        QCOMPARE(read.path, touchPath(1));
        QVERIFY(!read.body && !read.contentType && read.query.isEmpty());
        QCOMPARE(read.createdAt, t0.addMSecs(500));
    }

    void unreadableItemIsMovedAside_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("readable");
        // The times 1 and 2 lie in the first seconds of 2001, far past the age bound, yet these
        // items count as readable: age matters at a flush, not on loading.
        const QByteArray good = R"({"id":"A","method":"POST","path":"/api/v2/todos/t1/touch","label":"L","createdAt":1})";
        const QByteArray good2 = R"({"id":"B","method":"POST","path":"/api/v2/todos/t2/touch","label":"L","createdAt":2})";
        // The broken item stands between two good ones, and both must survive it.
        QTest::newRow("an item without createdAt") << "[" + good + R"(,{"id":"X","method":"POST","path":"/api/v2/x","label":"L"},)" + good2 + "]" << 2;
        QTest::newRow("a body that is no Base64") << "[" + good + R"(,{"id":"X","method":"POST","path":"/api/v2/x","label":"L","createdAt":1,"body":"*"})" + "]" << 1;
        QTest::newRow("a method of the wrong type") << "[" + good2 + R"(,{"id":"X","method":5,"path":"/api/v2/x","label":"L","createdAt":1})" + "]" << 1;
        QTest::newRow("a path off the V2 routes") << "[" + good + R"(,{"id":"X","method":"POST","path":"https://evil.example/api/v2/x","label":"L","createdAt":1})" + "]" << 1;
        // When the file as a whole is not a list of items, nothing can be saved from it, so none
        // are readable.
        QTest::newRow("an object, not an array") << R"({"id":"A"})"_ba << 0;
        QTest::newRow("not JSON") << "[{\"id\":"_ba << 0;
    }

    void unreadableItemIsMovedAside()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, readable);
        writeFile(filePath(), content);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"outbox: \\d+ unreadable item\\(s\\) in .*kept as .*\\.bad"_s));
        Outbox outbox(filePath());
        QCOMPARE(outbox.queuedCount(), readable);
        QFile aside(filePath() + u".bad"_s);
        QVERIFY(aside.open(QIODevice::ReadOnly));
        // The copy holds the original bytes in full, the readable items included, so nothing the
        // outbox could not read is lost.
        QCOMPARE(aside.readAll(), content);
        // With items left the file is written anew without the unreadable one; with none it is
        // gone.
        QCOMPARE(QFile::exists(filePath()), readable > 0);
        // The second outbox reads the rewritten file and must arrive at the same queue.
        QCOMPARE(Outbox(filePath()).queued(), outbox.queued());
    }

    void fileIsOwnerOnly()
    {
        Outbox outbox(filePath());
        outbox.enqueue(item(1));
        // Everything a group member or another user could hold. The file check below adds the
        // owner's execute bit, which leaves reading and writing for the owner.
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                              | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
        const QFileDevice::Permissions file = QFileInfo(filePath()).permissions();
        QVERIFY(file.testFlag(QFileDevice::ReadOwner) && file.testFlag(QFileDevice::WriteOwner));
        QVERIFY(!(file & (others | QFileDevice::ExeOwner)));
        const QFileDevice::Permissions folder = QFileInfo(QFileInfo(filePath()).absolutePath()).permissions();
        // On a folder the execute bit is the right to enter it; without it the owner could not
        // open the file inside.
        QVERIFY(folder.testFlag(QFileDevice::ExeOwner));
        QVERIFY(!(folder & others));
        // Rewritten, it stays so.
        outbox.enqueue(item(2));
        // Saving again may put a new file in place of the old one, so the rights have to hold for
        // later writes too.
        QVERIFY(!(QFileInfo(filePath()).permissions() & others));
    }

    // ---- send

    void sendReturnsTheBodyOrTheFailure()
    {
        Outbox outbox(filePath());
        test::ConsoleClient client(m_console);
        QCOMPARE(await(outbox.send(V2Request{u"POST"_s, touchPath(1), {}, std::nullopt, std::nullopt}, u"L"_s, client.transport)),
                 R"({"ok":true})"_ba);
        // The first request has already had its answer; this fault turns the next one into a 404.
        m_console.addFault(HttpFault::prefix("/api/v2/").respond(Response::error(404, u"not_found"_s)));
        const auto failure = test::failureOf<V2Failure>(
            outbox.send(V2Request{u"POST"_s, touchPath(2), {}, std::nullopt, std::nullopt}, u"L"_s, client.transport));
        QVERIFY(failure);
        QCOMPARE(*failure, V2Failure::notFound(V2::APIError(u"not_found"_s)));
        // The console answered, though with a refusal. Queueing is for requests that got no
        // answer, so nothing is kept.
        QCOMPARE(outbox.queuedCount(), 0);
        QVERIFY(!QFile::exists(filePath()));
    }

    void sendQueuesWhenTheConsoleIsOutOfReach()
    {
        Outbox outbox(filePath());
        m_console.addFault(HttpFault::prefix("/api/v2/").drop());
        test::ConsoleClient client(m_console);
        const V2Request request{u"POST"_s, u"/api/v2/features/f1/messages"_s, {{u"k"_s, u"v"_s}}, R"({"text":"?"})"_ba,
                                u"application/json"_s};
        // The caller learns of the queueing through an exception of its own type, not through a
        // normal return, so it cannot mistake the stored request for a delivered one.
        const auto queued = test::failureOf<OutboxQueued>(outbox.send(request, u"Вопрос по фиче"_s, client.transport));
        QVERIFY(queued);
        QCOMPARE(queued->label, u"Вопрос по фиче"_s);
        QCOMPARE(V2Failure::from(std::make_exception_ptr(*queued)), V2Failure::queued(u"Вопрос по фиче"_s));
        QCOMPARE(outbox.queuedCount(), 1);
        // Query, body and content type must all survive, because the later flush builds its
        // request from the item alone.
        QCOMPARE(outbox.queued().first().request(), request);
        QCOMPARE(Outbox(filePath()).queued(), outbox.queued());
    }

    void sendKeepsNothingItCannotKeep_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("writable");
        QTest::addColumn<int>("expectedCase"); // the transport's own failure, as a V2Failure
        // The console is out of reach in this row too, but the outbox keeps V2 paths only, so the
        // caller gets the plain offline failure.
        QTest::newRow("not a V2 path") << u"/api/sessions/s1/prompt"_s << true << int(V2Failure::Case::offline);
        // Refused here before sending, as it would lose a segment.
        QTest::newRow("a climbing path") << u"/api/v2/%2E%2E/x"_s << true << int(V2Failure::Case::badRequest);
        QTest::newRow("a file that cannot be written") << touchPath(1) << false << int(V2Failure::Case::offline);
    }

    void sendKeepsNothingItCannotKeep()
    {
        QFETCH(QString, path);
        QFETCH(bool, writable);
        QFETCH(int, expectedCase);
        // A plain file named "blocker" stands where the outbox needs a folder, so saving fails.
        if (!writable)
            writeFile(m_dir->filePath(u"blocker"_s), "a file where the folder should be");
        Outbox outbox(writable ? filePath() : m_dir->filePath(u"blocker/outbox-v2.json"_s));
        // The prefix is "/" because one of the rows uses a path outside /api/v2/.
        m_console.addFault(HttpFault::prefix("/").drop());
        if (!writable)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"outbox: the queue could not be written to .*blocker"_s));
        test::ConsoleClient client(m_console);
        const auto failure = test::failureOf<V2Failure>(
            outbox.send(V2Request{u"POST"_s, path, {}, std::nullopt, std::nullopt}, u"L"_s, client.transport));
        // A V2Failure and not OutboxQueued: the latter would promise a later delivery of something
        // that was never stored.
        QVERIFY(failure);
        QCOMPARE(int(failure->kind()), expectedCase);
        QCOMPARE(outbox.queuedCount(), 0);
    }
};

// Makes a main() with a QCoreApplication, enough for the event loop that the network calls need,
// without a display.
QTEST_GUILESS_MAIN(TestV2Outbox)
#include "tst_v2_outbox.moc"
