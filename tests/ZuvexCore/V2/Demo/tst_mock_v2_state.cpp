/*
 * Checks the ground the demo stands on: the fixtures file, the state built from it, and the
 * personal data (mail, cloud, access, sections) that MockPersonalData derives. Fixtures are loaded
 * from the built-in resource, or filled in by hand when a rule needs a small case of its own. They
 * then go into a MockV2 or a MockPersonalData, whose constructor applies the defaults and
 * additions that the tests look for. Other tests pin down what copies share, how ids are numbered
 * and how the clock becomes a day and a stamp.
 */
#include "DemoCheck.h"

#include "ZuvexCore/V2/Demo/DemoText.h"

#include <QDir>
#include <QFile>
#include <QTimeZone>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using namespace zuvex;
using namespace zuvex::test;

namespace {

// The raw bytes of the fixtures resource. A resource that cannot be opened gives an empty array,
// so callers have to check for that before they draw conclusions from the content.
QByteArray shippedBytes()
{
    QFile file(MockV2::fixturesResource);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// One project and three features that differ only where leadSessionRule() looks: one with a
// message and a lead session, one with neither, and one with a lead session but no message.
V2::Fixtures smallFixtures()
{
    V2::Fixtures f;
    f.projects.append(V2::ProjectDetail{});
    f.projects[0].id = u"p1"_s;
    V2::Feature talk;
    talk.id = u"f1"_s;
    talk.projectId = u"p1"_s;
    talk.messages = {V2::FeatureMessage{V2::MessageRole::owner, u"привет"_s}};
    talk.leadSessionId = u"own-lead"_s;
    V2::Feature quiet;
    quiet.id = u"f2"_s;
    quiet.projectId = u"p1"_s;
    V2::Feature quietLed = quiet;
    quietLed.id = u"f3"_s;
    quietLed.leadSessionId = u"kept"_s;
    f.features = {talk, quiet, quietLed};
    return f;
}

// A message with just an id, an account and a snippet. The other fields stay unset, so whatever
// they hold later was put there by MockPersonalData.
V2::MailMessage mailOf(QString id, QString account)
{
    V2::MailMessage m;
    m.id = std::move(id);
    m.accountId = std::move(account);
    m.snippet = u"Коротко"_s;
    return m;
}

} // namespace

class TestMockV2State : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void shippedFileDecodesWhole()
    {
        const QByteArray bytes = shippedBytes();
        // Rules out an unopened resource first, so that a failure further down is about the
        // content of the file.
        QVERIFY(!bytes.isEmpty());
        const V2::Fixtures fixtures = MockV2::loadFixtures();
        // Written back, the models give the file itself: no key of the file went unread.
        QCOMPARE(json::encode(fixtures), parseJson(bytes));
    }

    // The rows set lower bounds, not exact counts, so the content can grow without changes here.
    // They make sure that each kind of thing the demo is to show is there at least once. The
    // counting is done while the table is built, and the test itself only compares two numbers.
    void shippedFileHoldsTheDemoContent_data()
    {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<qint64>("atLeast");
        const V2::Fixtures f = MockV2::loadFixtures();
        auto countOf = [](const auto& list, auto pred) {
            // The columns are declared as qint64 and QTest compares types exactly. std::count_if
            // gives a ptrdiff_t, which on some platforms is a different type of the same size,
            // hence the conversion.
            return qint64(std::count_if(list.cbegin(), list.cend(), pred));
        };
        QTest::newRow("projects") << qint64(f.projects.size()) << qint64(3);
        QTest::newRow("active projects") << countOf(f.projects, [](auto& p) {
            return p.state == V2::ProjectState::active;
        }) << qint64(2);
        QTest::newRow("service chats") << countOf(f.projects, [](auto& p) { return !p.serviceChats.isEmpty(); })
                                       << qint64(2);
        // One row for each state, named after its wire name. The state is captured by value, and
        // the temporary byte array lives until addRow has formatted the name.
        for (V2::FeatureState s : {V2::FeatureState::discussing, V2::FeatureState::inProgress, V2::FeatureState::review,
                                   V2::FeatureState::done})
            QTest::addRow("features %s", json::enumToWire(s).toUtf8().constData())
                << countOf(f.features, [s](auto& x) { return x.state == s; }) << qint64(1);
        QTest::newRow("features with messages")
            << countOf(f.features, [](auto& x) { return !x.messages.isEmpty(); }) << qint64(2);
        QTest::newRow("features without messages")
            << countOf(f.features, [](auto& x) { return x.messages.isEmpty(); }) << qint64(1);
        QTest::newRow("features with a plan")
            << countOf(f.features, [](auto& x) { return x.plan.has_value(); }) << qint64(1);
        for (V2::TodoPlace p :
             {V2::TodoPlace::now, V2::TodoPlace::next, V2::TodoPlace::scheduled, V2::TodoPlace::shelf})
            QTest::addRow("todos %s", json::enumToWire(p).toUtf8().constData())
                << countOf(f.todos, [p](auto& x) { return x.place == p; }) << qint64(1);
        QTest::newRow("open decisions") << countOf(f.decisions, [](auto& x) { return !x.answered; }) << qint64(1);
        QTest::newRow("answered decisions") << countOf(f.decisions, [](auto& x) { return x.answered; }) << qint64(1);
        QTest::newRow("background") << qint64(f.background.size()) << qint64(1);
        QTest::newRow("usage rules") << qint64(f.usage.rules.size()) << qint64(1);
        QTest::newRow("mail accounts") << qint64(f.mail.accounts.size()) << qint64(1);
        QTest::newRow("mail messages") << qint64(f.mail.messages.size()) << qint64(1);
        // value() gives an empty list for an unknown mailbox, so a missing main mailbox shows up
        // as a count of 0 in this row.
        QTest::newRow("main mailbox inbox") << countOf(f.mail.folders.value(MockPersonalData::mainMailboxId),
                                                       [](auto& x) { return x.id == u"INBOX"_s; })
                                            << qint64(1);
        QTest::newRow("main mailbox account")
            << countOf(f.mail.accounts, [](auto& a) { return a.id == MockPersonalData::mainMailboxId; }) << qint64(1);
        QTest::newRow("study section") << countOf(f.capabilities.modules.customSections.sections, [](auto& s) {
            return s.id == u"study"_s;
        }) << qint64(1);
    }
    void shippedFileHoldsTheDemoContent()
    {
        QFETCH(qint64, count);
        QFETCH(qint64, atLeast);
        // On failure the message gives both numbers, for example "0 < 1".
        QVERIFY2(count >= atLeast, qPrintable(u"%1 < %2"_s.arg(count).arg(atLeast)));
    }

    // Two kinds of failure are told apart: a file that cannot be read gives an API error with a
    // code, and a file with unusable content gives a decoding error, marked here by an empty code.
    void unusableResourceFails_data()
    {
        QTest::addColumn<QByteArray>("content"); // empty: no file at all
        QTest::addColumn<bool>("asFolder");
        QTest::addColumn<QString>("code"); // empty: a decoding failure
        QTest::addColumn<QString>("decodeText");
        const QByteArray shipped = shippedBytes();
        QJsonObject withoutMail = parseJson(shipped).toObject();
        // Starts from the shipped file and takes out one key, so the missing mail section is the
        // only thing wrong with it.
        withoutMail.remove(u"mail"_s);
        QTest::newRow("missing") << QByteArray() << false << u"no_fixtures"_s << QString();
        QTest::newRow("unreadable: a folder") << QByteArray() << true << u"no_fixtures"_s << QString();
        // No text is expected in this row, so only the kind of error is checked and the wording of
        // a syntax error may change.
        QTest::newRow("not JSON") << QByteArray("{\"capabilities\": ") << false << QString() << QString();
        QTest::newRow("no mail") << QJsonDocument(withoutMail).toJson() << false << QString() << u"mail: missing"_s;
    }
    void unusableResourceFails()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, asFolder);
        QFETCH(QString, code);
        QFETCH(QString, decodeText);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"fixtures-v2.json"_s);
        // A folder with the file's name exists but cannot be opened as a file, which sets this row
        // apart from the one with nothing at the path.
        if (asFolder)
            QVERIFY(QDir(dir.path()).mkdir(u"fixtures-v2.json"_s));
        else if (!content.isEmpty()) {
            // The file object is confined to this block on purpose: its destructor closes the file
            // and writes out what is still buffered. Loading while it was open could read an
            // incomplete file.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        try {
            MockV2::loadFixtures(path);
            QFAIL("loading succeeded");
        } catch (const V2::APIError& e) {
            // This also fails the rows that expect a decoding error, because their code is empty
            // and the error's is not.
            QCOMPARE(e.error, code);
            QCOMPARE(e.message, std::optional<QString>(u"в пакете нет fixtures-v2.json"_s));
        } catch (const JsonDecodeError& e) {
            // The reverse check: a row with a code must not end up here. If it does, the decoder's
            // text is shown.
            QVERIFY2(code.isEmpty(), qPrintable(e.text()));
            if (!decodeText.isEmpty())
                QCOMPARE(e.text(), decodeText);
        }
    }

    void leadSessionRule()
    {
        const MockV2 demo(smallFixtures(), fixedClock());
        // A feature with messages gets the lead session "lead-" plus its id, even over a value
        // from the fixtures. Without messages the value stays as given, whether set or empty.
        QCOMPARE(demo.feature(u"f1"_s).leadSessionId, std::optional<QString>(u"lead-f1"_s));
        QCOMPARE(demo.feature(u"f2"_s).leadSessionId, std::nullopt);
        QCOMPARE(demo.feature(u"f3"_s).leadSessionId, std::optional<QString>(u"kept"_s));
        // The file as decoded stays as it was.
        QCOMPARE(demo.fixtures().features.at(0).leadSessionId, std::optional<QString>(u"own-lead"_s));
    }

    void copiesShareOneState()
    {
        const MockV2 first = shippedDemo();
        const MockV2 copy = first; // NOLINT: the copy is the point
        const MockV2 other = shippedDemo();
        // Written through the copy and read through the first object, so the two must share their
        // state. The third demo was built separately and must not know the new to-do.
        const V2::Todo made = copy.createTodo(u"shop"_s, V2::TodoCreateRequest(u"Позвонить"_s));
        QCOMPARE(first.todo(made.id), made);
        const auto missing = apiErrorOf([&] { other.todo(made.id); });
        QVERIFY(missing);
        QCOMPARE(missing->message, std::optional<QString>(u"дело не найден"_s));
    }

    // To-dos, dispatches and sessions draw on the same counter, so the numbers run on across
    // kinds: 1, 2, 3. A dispatch item uses up no number; its id is the dispatch id plus its
    // position, which is why the serial ends at 3 and not at 4.
    void oneCounterForEveryKindOfId()
    {
        const MockV2 demo = shippedDemo();
        QCOMPARE(demo.createTodo(u"shop"_s, V2::TodoCreateRequest(u"Одно"_s)).id, u"todo-1"_s);
        V2::DispatchRequest request;
        request.text = u"Кофейня: заказать стаканы"_s;
        const V2::DispatchResult dispatch = demo.createDispatch(request);
        QCOMPARE(dispatch.id, u"dispatch-2"_s);
        QCOMPARE(dispatch.items.at(0).id, u"dispatch-2-0"_s);
        QCOMPARE(demo.moveSession(u"abc"_s).toSessionId, std::optional<QString>(u"session-3"_s));
        QCOMPARE(serialOf(demo), 3);
    }

    // The day is the calendar day in Moscow, UTC+3, while the stamp is in UTC, so the two can show
    // different dates. 22:30 UTC is 01:30 the next morning in Moscow, and 20:59:59 UTC is 23:59:59
    // on the same day, the last second before the change.
    void days_data()
    {
        QTest::addColumn<QDateTime>("at");
        QTest::addColumn<QString>("day");
        QTest::addColumn<QString>("stamp");
        QTest::newRow("22:30 UTC is the next Moscow day")
            << QDateTime(QDate(2026, 3, 4), QTime(22, 30), Qt::UTC) << u"2026-03-05"_s << u"2026-03-04T22:30:00Z"_s;
        QTest::newRow("20:59 UTC is still the same day")
            << QDateTime(QDate(2026, 3, 4), QTime(20, 59, 59), Qt::UTC) << u"2026-03-04"_s << u"2026-03-04T20:59:59Z"_s;
        // The stamp is cut to whole seconds and not rounded: 7.999 seconds stays 07.
        QTest::newRow("milliseconds are dropped") << QDateTime(QDate(2026, 3, 5), QTime(9, 41, 7, 999), Qt::UTC)
                                                  << u"2026-03-05"_s << u"2026-03-05T09:41:07Z"_s;
        // 23:00 in Tokyo is 14:00 UTC and 17:00 in Moscow. The clock's own zone must not leak into
        // the stamp or the day.
        QTest::newRow("a clock in another zone")
            << QDateTime(QDate(2026, 12, 31), QTime(23, 0), QTimeZone("Asia/Tokyo")) << u"2026-12-31"_s
            << u"2026-12-31T14:00:00Z"_s;
    }
    void days()
    {
        QFETCH(QDateTime, at);
        QFETCH(QString, day);
        QFETCH(QString, stamp);
        const MockV2 demo(smallFixtures(), fixedClock(at));
        QCOMPARE(demo.todayString(), day);
        QCOMPARE(demo.nowStamp(), stamp);
    }

    // When a message states only how many attachments it has, the file list is made up from the
    // count. A single file is named as a screenshot, several are numbered from 1, and the sizes
    // grow by 64000 from 180000: 180000, 244000, 308000. A count of 0 gives a list that is present
    // but empty.
    void generatedAttachments_data()
    {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QList<qint64>>("sizes");
        QTest::newRow("one") << qint64(1) << QStringList{u"Скриншот.png"_s} << QList<qint64>{180000};
        QTest::newRow("three") << qint64(3)
                               << QStringList{u"Вложение 1.pdf"_s, u"Вложение 2.pdf"_s, u"Вложение 3.pdf"_s}
                               << QList<qint64>{180000, 244000, 308000};
        QTest::newRow("none") << qint64(0) << QStringList() << QList<qint64>();
    }
    void generatedAttachments()
    {
        QFETCH(qint64, count);
        QFETCH(QStringList, names);
        QFETCH(QList<qint64>, sizes);
        V2::Fixtures f;
        V2::MailMessage m = mailOf(u"m1"_s, u"a"_s);
        m.attachments = V2::MailAttachments{count, QString()};
        f.mail.messages = {m};
        const MockPersonalData p(f);
        // Must come before the loop, which dereferences the optional.
        QVERIFY(p.messages.at(0).files.has_value());
        QStringList gotNames;
        QList<qint64> gotSizes;
        for (const auto& file : *p.messages.at(0).files) {
            // The number of names collected so far is the index expected next, so indexes have to
            // start at 0 and have no gaps, although the visible names count from 1.
            QCOMPARE(file.index, gotNames.size());
            QVERIFY(!file.dangerous);
            gotNames.append(file.name);
            gotSizes.append(file.size);
        }
        QCOMPARE(gotNames, names);
        QCOMPARE(gotSizes, sizes);
    }

    // One message with nothing set gets the defaults, another with its own values must keep them.
    void messageDefaults()
    {
        V2::Fixtures f;
        V2::MailMessage bare = mailOf(u"m1"_s, u"box"_s);
        V2::MailMessage own = mailOf(u"m2"_s, u"box"_s);
        // The count of 5 contradicts the single file listed below on purpose: a list that is
        // already there wins and is not made up anew from the count.
        own.attachments = V2::MailAttachments{5, QString()};
        own.files = QList<V2::MailAttachmentFile>{V2::MailAttachmentFile{2, u"a.txt"_s, u"text/plain"_s, 3, false}};
        own.folderId = u"Sent"_s;
        own.unread = false;
        f.mail.messages = {bare, own};
        const MockPersonalData p(f);
        const V2::MailMessage& done = p.messages.at(0);
        QCOMPARE(done.folderId, std::optional<QString>(u"INBOX"_s));
        QCOMPARE(done.unread, std::optional<bool>(true));
        // With no recipient given, the account id is used, and the body text is taken from the
        // snippet.
        QCOMPARE(done.to, std::optional<QString>(u"box"_s));
        QCOMPARE(done.body, std::optional(V2::MailMessageBody{u"Коротко"_s, std::nullopt}));
        // No attachments were stated, so the list stays absent. That differs from the empty list
        // that a stated count of 0 gives.
        QCOMPARE(done.files, std::nullopt);
        QCOMPARE(p.messages.at(1).files, own.files);
        QCOMPARE(p.messages.at(1).folderId, own.folderId);
        QCOMPARE(p.messages.at(1).unread, own.unread);
    }

    void accountsAndFolders()
    {
        V2::Fixtures f;
        // Two accounts share the order 5, so the expected result b, a, c also shows that accounts
        // of equal order keep their sequence from the fixtures.
        for (auto [id, order] : {std::pair{u"a"_s, 5}, {u"b"_s, 1}, {u"c"_s, 5}})
            f.mail.accounts.append(V2::MailAccount{id, id, id, 0, false, order, {}, {}, {}});
        const QString main = MockPersonalData::mainMailboxId;
        const V2::MailFolder inbox{u"INBOX"_s, V2::MailFolderRole::inbox, u"Входящие"_s, 2, {}, {}};
        const V2::MailFolder sent{u"Sent"_s, V2::MailFolderRole::sent, u"Отправленные"_s, {}, {}, 0};
        // Only the main mailbox is given additional folders. Mailbox "b" has the same two folders
        // in another sequence, and "c" has no inbox.
        f.mail.folders = {{main, {sent, inbox}}, {u"b"_s, {inbox, sent}}, {u"c"_s, {sent}}};
        const MockPersonalData p(f);
        QStringList order;
        for (const auto& a : p.accounts)
            order.append(a.id);
        QCOMPARE(order, (QStringList{u"b"_s, u"a"_s, u"c"_s}));

        const QList<V2::MailFolder> tree = p.folders.value(main);
        QStringList ids;
        for (const auto& x : tree) {
            ids.append(x.id);
            QVERIFY(x.depth.has_value());
        }
        // The two given folders keep their places in front and five are added: three below INBOX
        // and a separate root with one child.
        QCOMPARE(ids.size(), 7);
        QCOMPARE(ids.at(0), u"Sent"_s);
        QCOMPARE(ids.at(1), u"INBOX"_s);
        for (int i : {2, 3, 4}) {
            QVERIFY(ids.at(i).startsWith(u"INBOX/"_s));
            QCOMPARE(tree.at(i).role, V2::MailFolderRole::other);
        }
        // Positions 2 to 4 form a small tree: a child of INBOX, a grandchild inside it and a
        // second child. A parent stands before its children, and the depth goes 1, 2, 1.
        QCOMPARE(tree.at(2).depth, 1);
        QCOMPARE(tree.at(3).depth, 2);
        QCOMPARE(tree.at(3).parentId, tree.at(2).id);
        QCOMPARE(tree.at(4).depth, 1);
        QCOMPARE(tree.at(4).parentId, std::optional<QString>(u"INBOX"_s));
        QVERIFY(tree.at(2).unread && tree.at(3).unread && !tree.at(4).unread);
        // For an added root the id is simply the title. Its child's id is the parent's id, a slash
        // and its own title, so an id reads as a path.
        QCOMPARE(tree.at(5).id, tree.at(5).title);
        QCOMPARE(tree.at(5).depth, 0);
        QCOMPARE(tree.at(6).parentId, tree.at(5).id);
        QCOMPARE(tree.at(6).id, tree.at(5).id + u"/"_s + tree.at(6).title);
        QCOMPARE(tree.at(6).title.size(), 4);
        // Another mailbox only gets the depth default.
        QCOMPARE(p.folders.value(u"b"_s).size(), 2);
        // The first folder of "b" is the inbox, which was built without a depth, so the 0 was
        // filled in.
        QCOMPARE(p.folders.value(u"b"_s).at(0).depth, 0);
        QCOMPARE(p.folders.value(u"c"_s).size(), 1);
    }

    // Checks the made-up personal data for inner consistency, so that a sample changed in one
    // place and forgotten in another is noticed here. The exact counts have to be adjusted when
    // samples are added or removed.
    void samples()
    {
        const MockPersonalData p(MockV2::loadFixtures());
        QCOMPARE(p.cloud.size(), 9);
        qsizetype entries = 0;
        for (auto it = p.cloud.cbegin(); it != p.cloud.cend(); ++it) {
            for (const V2::CloudEntry& e : it.value()) {
                ++entries;
                // The map goes from a folder's path to its entries. The root key is "/" and would
                // give a double slash, so it is replaced by an empty string: a name in the root
                // becomes "/name", and one under "/a" becomes "/a/name".
                QCOMPARE(e.path, (it.key() == u"/"_s ? QString() : it.key()) + u"/"_s + e.name);
                QVERIFY(e.modifiedAt->endsWith(u"T12:00:00+03:00"_s));
                if (e.kind == V2::CloudEntry::Kind::folder) {
                    // A folder entry must have a listing of its own under its path, so that
                    // opening it leads somewhere. Folders carry a size but no content type, and
                    // files carry both.
                    QVERIFY(p.cloud.contains(e.path));
                    QVERIFY(*e.size >= 300000000 && *e.size <= 380000000000);
                    QVERIFY(!e.contentType);
                } else {
                    QVERIFY(*e.size >= 65536 && *e.size <= 3400000);
                    QVERIFY(e.contentType.has_value());
                }
            }
        }
        QCOMPARE(entries, 17);
        QCOMPARE(p.access.files.size(), 3);
        QCOMPARE(p.access.entries.size(), 4);
        QCOMPARE(p.access.payments.size(), 3);
        QCOMPARE(p.access.projectId, std::nullopt);
        // The payments appear in two places and have to be the same list in both.
        QCOMPARE(p.payments.payments, p.access.payments);
        QCOMPARE(p.sections.size(), 2); // study and one plain section
        QCOMPARE(p.sections.at(0).groups.size(), 2);
        QCOMPARE(p.sections.at(0).stats.size(), 3);
        QVERIFY(p.sections.at(1).groups.isEmpty() && p.sections.at(1).stats.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestMockV2State)
#include "tst_mock_v2_state.moc"
