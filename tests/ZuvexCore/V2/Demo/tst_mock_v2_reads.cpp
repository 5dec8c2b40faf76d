/*
 * Checks the mock's reads: fixture values come through unchanged, lists are filtered, unknown ids
 * are refused and mail is picked by mailbox and folder. List tests compare ids rather than whole
 * items, which checks selection and order together. Where the shipped data lacks a case, a test
 * builds small fixtures of its own with a fixed clock. The rules for matching a message to a
 * folder are tested twice, through mailMessages and directly through the static isMessage.
 */
#include "DemoCheck.h"

using namespace Qt::StringLiterals;
using namespace zuvex;
using namespace zuvex::test;

namespace {

using Ids = QStringList;
using Lister = std::function<Ids(const MockV2&)>;

// Works for a list of any type with an id member and keeps the order of the items.
template<class T>
Ids idsOf(const QList<T>& list)
{
    Ids ids;
    for (const T& item : list)
        ids.append(item.id);
    return ids;
}

const QString mainBox = u"irina@zuvex.example"_s; // the sample main mailbox
const QString shopMail = u"hello@coffee.example"_s;

} // namespace

// The macro specialises a Qt template, so it has to stand outside the anonymous namespace and
// ahead of the first addColumn<Lister>.
Q_DECLARE_METATYPE(Lister)

class TestMockV2Reads : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fixtureValuesPassThrough()
    {
        const MockV2 demo = shippedDemo();
        QCOMPARE(demo.capabilities(), demo.fixtures().capabilities);
        QCOMPARE(demo.today(), demo.fixtures().today);
        QCOMPARE(demo.usage(), demo.fixtures().usage);
        QCOMPARE(demo.project(u"shop"_s), demo.fixtures().projects.at(0));
        const auto list = demo.projects().projects;
        // The sizes are compared first because the loop indexes the fixtures with positions from
        // the returned list.
        QCOMPARE(list.size(), demo.fixtures().projects.size());
        for (qsizetype i = 0; i < list.size(); ++i)
            QCOMPARE(list.at(i), demo.fixtures().projects.at(i).summary());
        // A write shows in the usage read; capabilities and today stay the file's.
        demo.saveUsageRules({});
        QVERIFY(demo.usage().rules.isEmpty());
        QCOMPARE(demo.usage().week, demo.fixtures().usage.week);
    }

    void lists_data()
    {
        QTest::addColumn<Lister>("list");
        QTest::addColumn<Ids>("ids");
        // Each helper turns filter values into a Lister, so reads with different parameters fit
        // one column and one test body. The closures capture by copy because they run after this
        // function has returned.
        auto features = [](std::optional<QString> p, std::optional<V2::FeatureState> s) {
            return Lister([=](const MockV2& d) { return idsOf(d.features(p, s).features); });
        };
        auto todos = [](std::optional<QString> p, std::optional<V2::TodoPlace> s) {
            return Lister([=](const MockV2& d) { return idsOf(d.todos(p, s).todos); });
        };
        auto decisions = [](std::optional<QString> p, bool open) {
            return Lister([=](const MockV2& d) { return idsOf(d.decisions(p, open).decisions); });
        };
        auto background = [](std::optional<QString> p) {
            return Lister([=](const MockV2& d) { return idsOf(d.backgroundProcesses(p).processes); });
        };
        const Ids allFeatures{u"f-menu"_s, u"f-delivery"_s, u"f-photos"_s, u"f-login"_s, u"f-lists"_s, u"f-watering"_s};
        QTest::newRow("features: all, stored order") << features({}, {}) << allFeatures;
        QTest::newRow("features: one project") << features(u"zuvex"_s, {}) << Ids{u"f-login"_s, u"f-lists"_s};
        QTest::newRow("features: one state")
            << features({}, V2::FeatureState::inProgress) << Ids{u"f-menu"_s, u"f-lists"_s};
        QTest::newRow("features: both") << features(u"shop"_s, V2::FeatureState::discussing) << Ids{u"f-delivery"_s};
        // An id that matches no project gives an empty list here, whereas project() refuses it.
        QTest::newRow("features: project ids are exact") << features(u"Shop"_s, {}) << Ids{};
        // Asking for unknown is a real filter, not the same as asking for no state, so none of the
        // six features is left.
        QTest::newRow("features: unknown state") << features({}, V2::FeatureState::unknown) << Ids{};
        QTest::newRow("todos: all") << todos({}, {})
                                    << Ids{u"t-shop-1"_s, u"t-shop-2"_s, u"t-shop-3"_s, u"t-zuvex-1"_s, u"t-dacha-1"_s};
        QTest::newRow("todos: shelf") << todos({}, V2::TodoPlace::shelf) << Ids{u"t-zuvex-1"_s, u"t-dacha-1"_s};
        QTest::newRow("todos: project and place") << todos(u"shop"_s, V2::TodoPlace::scheduled) << Ids{u"t-shop-3"_s};
        QTest::newRow("decisions: all") << decisions({}, false) << Ids{u"d-zone"_s, u"d-icon"_s, u"d-font"_s};
        // The flag true drops d-font; false in the row above means no filtering, not closed
        // decisions only.
        QTest::newRow("decisions: open only") << decisions({}, true) << Ids{u"d-zone"_s, u"d-icon"_s};
        QTest::newRow("decisions: project, open") << decisions(u"shop"_s, true) << Ids{u"d-zone"_s};
        QTest::newRow("background: all") << background({}) << Ids{u"bg-links"_s, u"bg-sensors"_s, u"bg-build"_s};
        QTest::newRow("background: one project") << background(u"dacha"_s) << Ids{u"bg-sensors"_s};
        QTest::newRow("mail accounts: by order")
            << Lister([](const MockV2& d) { return idsOf(d.mailAccounts().accounts); }) << Ids{mainBox, shopMail};
    }
    void lists()
    {
        QFETCH(Lister, list);
        QFETCH(Ids, ids);
        QCOMPARE(list(shippedDemo()), ids);
    }

    void unknownPlaceIsItsOwnFilter()
    {
        V2::Fixtures f;
        QJsonObject odd = json::encode(V2::Todo{}).toObject();
        odd[u"id"_s] = u"t-odd"_s;
        odd[u"place"_s] = u"someday"_s;
        f.todos = {json::decode<V2::Todo>(odd)};
        const MockV2 demo(f, fixedClock());
        QCOMPARE(idsOf(demo.todos({}, V2::TodoPlace::unknown).todos), Ids{u"t-odd"_s});
        for (V2::TodoPlace p :
             {V2::TodoPlace::now, V2::TodoPlace::next, V2::TodoPlace::scheduled, V2::TodoPlace::shelf})
            QVERIFY(demo.todos({}, p).todos.isEmpty());
    }

    void missing_data()
    {
        addFailureColumns();
        const QString nf = u"not_found"_s;
        QTest::newRow("project") << DemoAction([](auto& d) { d.project(u"nope"_s); }) << nf << u"проект не найден"_s;
        QTest::newRow("project id is exact")
            << DemoAction([](auto& d) { d.project(u"SHOP"_s); }) << nf << u"проект не найден"_s;
        // The message is the noun followed by the same words не найден, whatever the gender of the
        // noun, and it is compared exactly.
        QTest::newRow("feature") << DemoAction([](auto& d) { d.feature(u"f-x"_s); }) << nf << u"фича не найден"_s;
        QTest::newRow("todo") << DemoAction([](auto& d) { d.todo(u"t-x"_s); }) << nf << u"дело не найден"_s;
        QTest::newRow("decision") << DemoAction([](auto& d) { d.decision(u"d-x"_s); }) << nf << u"решение не найден"_s;
        QTest::newRow("process") << DemoAction([](auto& d) { d.backgroundProcess(u"bg-x"_s); }) << nf
                                 << u"процесс не найден"_s;
        // The id all works for reading messages, but folders are asked for one mailbox at a time.
        QTest::newRow("folders of all") << DemoAction([](auto& d) { d.mailFolders(u"all"_s); }) << nf
                                        << u"ящик не найден"_s;
        // An unknown mailbox is refused, while an unknown folder in a known mailbox gives an empty
        // list, as mailFolderLists_data shows.
        QTest::newRow("messages of an unknown box")
            << DemoAction([](auto& d) { d.mailMessages(u"x@y"_s, u"INBOX"_s); }) << nf << u"ящик не найден"_s;
        // mail-1 exists, but in the main mailbox; the mailbox in the request has to be the
        // message's own or all.
        QTest::newRow("message of another box")
            << DemoAction([](auto& d) { d.mailMessage(shopMail, u"mail-1"_s); }) << nf << u"письмо не найден"_s;
        QTest::newRow("message") << DemoAction([](auto& d) { d.mailMessage(u"all"_s, u"mail-x"_s); }) << nf
                                 << u"письмо не найден"_s;
    }
    void missing() { checkFailureRow(shippedDemo()); }

    void folderMapAndAccountsAreSeparate()
    {
        V2::Fixtures f;
        // Mailbox a has an account but no folder list, and orphan below has a folder list but no
        // account. mailFolders goes by the folder map alone, so a is refused and orphan is
        // answered.
        f.mail.accounts = {V2::MailAccount{u"a"_s, u"a"_s, u"a"_s, 0, false, 0, {}, {}, {}}};
        f.mail.folders = {{u"orphan"_s, {V2::MailFolder{u"INBOX"_s, V2::MailFolderRole::inbox, u"Вх"_s, {}, {}, {}}}}};
        const MockV2 demo(f, fixedClock());
        QCOMPARE(apiErrorOf([&] { demo.mailFolders(u"a"_s); }).value_or(V2::APIError(u"(no failure)"_s)).message,
                 std::optional<QString>(u"ящик не найден"_s));
        QCOMPARE(demo.mailFolders(u"orphan"_s).size(), 1);
        QCOMPARE(demo.mailFolders(u"orphan"_s).at(0).depth, 0);
    }

    void mailFolderLists_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<Ids>("ids");
        QTest::addColumn<qint64>("otherCount");
        // Across all mailboxes, mail-1 to mail-3 come from the main one and mail-6 from the shop.
        // otherCount is 4 here but 0 when the main mailbox alone is asked.
        QTest::newRow("all, INBOX") << u"all"_s << u"INBOX"_s << Ids{u"mail-1"_s, u"mail-2"_s, u"mail-3"_s, u"mail-6"_s}
                                    << qint64(4);
        // Ids are compared exactly and roles in any letter case, so Inbox misses the id INBOX but
        // matches the role inbox, with the same result.
        QTest::newRow("all, Inbox: only by role")
            << u"all"_s << u"Inbox"_s << Ids{u"mail-1"_s, u"mail-2"_s, u"mail-3"_s, u"mail-6"_s} << qint64(4);
        QTest::newRow("one box, INBOX") << mainBox << u"INBOX"_s << Ids{u"mail-1"_s, u"mail-2"_s, u"mail-3"_s}
                                        << qint64(0);
        QTest::newRow("all, sent in any case") << u"all"_s << u"sEnT"_s << Ids{u"mail-7"_s} << qint64(0);
        QTest::newRow("drafts by id") << mainBox << u"Drafts"_s << Ids{u"mail-4"_s} << qint64(0);
        QTest::newRow("nothing there") << shopMail << u"Trash"_s << Ids{} << qint64(0);
        QTest::newRow("a folder nobody has") << mainBox << u"Работа"_s << Ids{} << qint64(0);
    }
    void mailFolderLists()
    {
        QFETCH(QString, account);
        QFETCH(QString, folder);
        QFETCH(Ids, ids);
        QFETCH(qint64, otherCount);
        const V2::MailMessageList list = shippedDemo().mailMessages(account, folder);
        QCOMPARE(idsOf(list.messages), ids);
        QCOMPARE(list.accountId, account);
        QCOMPARE(list.folderId, folder);
        QCOMPARE(list.otherCount, otherCount);
        QCOMPARE(list.total, std::optional<qint64>(ids.size()));
        QCOMPARE(list.nextOffset, std::nullopt);
        // A list carries messages without recipients, body and files; mailMessage is the read that
        // returns the whole message.
        for (const V2::MailMessage& m : list.messages)
            QVERIFY(!m.to && !m.body && !m.files);
    }

    void folderTest_data()
    {
        QTest::addColumn<std::optional<QString>>("folderId");
        QTest::addColumn<QString>("asked");
        QTest::addColumn<QString>("account");
        QTest::addColumn<bool>("inside");
        const QString a = u"a"_s;
        const QString bare = u"b"_s; // a mailbox without folders
        // A message without a folder is treated as lying in INBOX, and that holds even for a
        // mailbox with no folder list.
        QTest::newRow("no folder is INBOX") << std::optional<QString>() << u"INBOX"_s << bare << true;
        // Lower-case inbox is not the id INBOX, and this mailbox has no folder whose role could
        // match instead; in mailbox a the next row succeeds.
        QTest::newRow("no folder is not inbox, letter case") << std::optional<QString>() << u"inbox"_s << bare << false;
        QTest::newRow("no folder, by the INBOX folder's role") << std::optional<QString>() << u"inbox"_s << a << true;
        QTest::newRow("folder of role inbox") << std::optional<QString>(u"Главная"_s) << u"inbox"_s << a << true;
        QTest::newRow("INBOX folder by role") << std::optional<QString>(u"INBOX"_s) << u"Inbox"_s << a << true;
        QTest::newRow("id exactly") << std::optional<QString>(u"Работа"_s) << u"Работа"_s << a << true;
        // A folder missing from the mailbox's list has no role at all; it is not taken to be
        // other.
        QTest::newRow("folder unknown to the box") << std::optional<QString>(u"Пропала"_s) << u"other"_s << a << false;
        QTest::newRow("role other") << std::optional<QString>(u"Работа"_s) << u"OTHER"_s << a << true;
        QTest::newRow("role of another role") << std::optional<QString>(u"Работа"_s) << u"inbox"_s << a << false;
    }
    void folderTest()
    {
        QFETCH(std::optional<QString>, folderId);
        QFETCH(QString, asked);
        QFETCH(QString, account);
        QFETCH(bool, inside);
        V2::MailMessage m;
        m.accountId = account;
        m.folderId = folderId;
        // Mailbox b is left out of the map on purpose, since the rows for bare need a mailbox
        // without an entry.
        const QMap<QString, QList<V2::MailFolder>> folders = {
            {u"a"_s,
             {V2::MailFolder{u"INBOX"_s, V2::MailFolderRole::inbox, QString(), {}, {}, {}},
              V2::MailFolder{u"Главная"_s, V2::MailFolderRole::inbox, QString(), {}, {}, {}},
              V2::MailFolder{u"Работа"_s, V2::MailFolderRole::other, QString(), {}, {}, {}}}}};
        QCOMPARE(MockV2::isMessage(m, asked, folders), inside);
    }

    void oneMessageIsWholeAndUnchanged()
    {
        const MockV2 demo = shippedDemo();
        const QJsonObject before = stateJson(demo);
        const V2::MailMessage m = demo.mailMessage(u"all"_s, u"mail-6"_s);
        QCOMPARE(m.accountId, shopMail);
        QVERIFY(m.to && m.body);
        QCOMPARE(demo.mailMessage(shopMail, u"mail-6"_s), m);
        // Reading a message does not mark it as read, and the comparison below extends this to the
        // whole state.
        QCOMPARE(m.unread, std::optional<bool>(true));
        QCOMPARE(stateJson(demo), before);
    }
};

QTEST_GUILESS_MAIN(TestMockV2Reads)
#include "tst_mock_v2_reads.moc"
