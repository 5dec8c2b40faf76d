/*
 * Checks how the console's activity answers become items, and how the section shows those items as
 * rows and opens their chats as workspace tabs. The reading test is table-driven and needs no
 * console; the others build their own fixture with a console, store, workspace and section. What
 * the section will read, either chats put on the board's projects or a fixed body, has to be in
 * place before the section is shown, because showing it starts the load. Requests and replies run
 * through the event loop, so results are waited for and then compared with the tabs and with the
 * requests the console recorded.
 */
#include "App/Cabinet/ActivitySection.h"
#include "App/Kit/KitLabel.h"
#include "App/Kit/SectionPieces.h"
#include "App/Session/FeedRowText.h"
#include "App/Settings/SettingsWindow.h"
#include "App/Shell/SettingsSections.h"
#include "PlansFixture.h"
#include "support/Shots.h"
#include "tools/console/HttpFault.h"
#include "support/LookScope.h"

#include <QAbstractButton>
#include <QJsonArray>
#include <QJsonDocument>

// Has to stand at global scope and before the type is first used as a metatype; the reading table
// keeps its expected lists in a column of QList<Item>.
Q_DECLARE_METATYPE(zuvex::ActivitySection::Item)

using namespace Qt::StringLiterals;
using zuvex::console::HttpFault;
using zuvex::console::Response;
using Item = zuvex::ActivitySection::Item;

namespace zuvex {

namespace {

// Optional so that it fits the last field of an Item, where nullopt means no usable time. For
// example, at(100) is 00:01:40 UTC on 1 January 1970.
std::optional<QDateTime> at(qint64 seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
}

// Adds two projects and a section to the plans fixture. The tests rely on the order the projects
// are added in: projects[0] on the board is zuvex, projects[1] is shop. The section is made last,
// once the workspace has had its refresh, and stays hidden so that a test can still prepare the
// answer.
struct ActivityFixture : test::PlansFixture
{
    explicit ActivityFixture(bool paired = true) : PlansFixture(paired)
    {
        addProject(u"zuvex"_s, u"Зувекс"_s);
        addProject(u"shop"_s, u"Магазин"_s);
        // An unpaired store has no client to refresh through.
        if (paired)
            refresh();
        section = std::make_unique<ActivitySection>(store.get(), workspace.get());
        section->resize(720, 480);
    }
    // The section was given bare pointers to the store and workspace, which belong to the base and
    // must outlive it.
    ~ActivityFixture() { section.reset(); }

    //! Serves this activity answer instead of the board's own.
    void answer(const char* json)
    {
        // Copied into the handler, which runs on a later request, when the caller's buffer may be
        // gone.
        const QByteArray body(json);
        console.route("GET", u"/api/old/activity"_s, [body](const console::RecordedRequest&) {
            return Response::bytes(body, "application/json");
        });
    }
    // Starts the first load and returns when it has ended, so answers and faults have to be set
    // before the call.
    void show()
    {
        section->show();
        QTRY_VERIFY(!section->loading());
    }
    //! The rows on screen (replaced ones wait hidden for their deletion).
    QList<QAbstractButton*> rows() const
    {
        // Visibility is asked relative to the section, so the rows still count while the section
        // itself is hidden.
        QList<QAbstractButton*> out;
        for (QAbstractButton* row : section->findChildren<QAbstractButton*>(u"activityRow"_s))
            if (row->isVisibleTo(section.get()))
                out.append(row);
        return out;
    }
    //! Each row's title, subtitle and meta that show, joined by "|".
    QStringList rowTexts() const
    {
        // A label that does not exist adds no separator either: an item without a time reads
        // "Цены|Магазин", with no bar at the end.
        QStringList out;
        for (QAbstractButton* row : rows()) {
            QStringList parts;
            for (const char* name : {"title", "subtitle", "meta"})
                if (auto* l = row->findChild<KitLabel*>(QString::fromLatin1(name)))
                    parts << l->text();
            out << parts.join(u'|');
        }
        return out;
    }

    std::unique_ptr<ActivitySection> section;
};

} // namespace

class TestActivity : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void reading_data()
    {
        QTest::addColumn<QByteArray>("answer");
        // The expected fields are id, title, project and time, in that order. A title missing from
        // the JSON is expected as "разговор".
        QTest::addColumn<QList<Item>>("items");
        QTest::newRow("a list at the top") << QByteArray(R"([{"id":"c1","title":"Т","project":"Зувекс"}])")
                                           << QList<Item>{{u"c1"_s, u"Т"_s, u"Зувекс"_s, std::nullopt}};
        // When both keys are there, "items" wins and "events" is not merged in.
        QTest::newRow("items before events")
            << QByteArray(R"({"events":[{"id":"e"}],"items":[{"id":"i"}]})")
            << QList<Item>{{u"i"_s, u"разговор"_s, QString(), std::nullopt}};
        QTest::newRow("events") << QByteArray(R"({"events":[{"id":"e"}]})")
                                << QList<Item>{{u"e"_s, u"разговор"_s, QString(), std::nullopt}};
        // The presence of the key decides, not its value: a null "items" still keeps "events" from
        // being read. The rows after this one expect an empty list, not an error, for other
        // shapes.
        QTest::newRow("items null hides events") << QByteArray(R"({"items":null,"events":[{"id":"e"}]})")
                                                 << QList<Item>{};
        QTest::newRow("items not a list") << QByteArray(R"({"items":{"id":"x"}})") << QList<Item>{};
        QTest::newRow("neither") << QByteArray(R"({"chats":[{"id":"x"}]})") << QList<Item>{};
        QTest::newRow("a scalar") << QByteArray(R"("тихо")") << QList<Item>{};
        // Numbers are accepted as ids and turned into text, 42 into "42"; mtime counts seconds,
        // not milliseconds.
        QTest::newRow("number id and seconds")
            << QByteArray(R"({"items":[{"id":42,"mtime":1765000000}]})")
            << QList<Item>{{u"42"_s, u"разговор"_s, QString(), at(1765000000)}};
        QTest::newRow("time as digits") << QByteArray(R"([{"id":"a","mtime":"1765000000"}])")
                                        << QList<Item>{{u"a"_s, u"разговор"_s, QString(), at(1765000000)}};
        QTest::newRow("time as a word") << QByteArray(R"([{"id":"a","mtime":"вчера"}])")
                                        << QList<Item>{{u"a"_s, u"разговор"_s, QString(), std::nullopt}};
        // A number too large for a date and an infinite one cost the item its time, not its place
        // in the list.
        QTest::newRow("time beyond any calendar") << QByteArray(R"([{"id":"a","mtime":1e300},{"id":"b","mtime":"-inf"}])")
                                                  << QList<Item>{{u"a"_s, u"разговор"_s, QString(), std::nullopt},
                                                                 {u"b"_s, u"разговор"_s, QString(), std::nullopt}};
        // Seven elements go in and one comes out: null, object, list and absent ids are dropped,
        // as are elements that are not objects, while true has a text form and stays.
        QTest::newRow("ids without a text form are dropped")
            << QByteArray(R"([{"id":null},{"id":{}},{"id":[]},{"title":"без id"},"строка",7,{"id":true}])")
            << QList<Item>{{u"true"_s, u"разговор"_s, QString(), std::nullopt}};
        // An empty title stays empty; the "разговор" fallback is for a missing one. Numbers become
        // text, and a null project becomes an empty string.
        QTest::newRow("titles and projects as text")
            << QByteArray(R"([{"id":"a","title":"","project":17},{"id":"b","title":3.5,"project":null}])")
            << QList<Item>{{u"a"_s, QString(), u"17"_s, std::nullopt}, {u"b"_s, u"3.5"_s, QString(), std::nullopt}};
        // Times 100, 900, 50 come out in that same order, and the repeated id "new" is kept twice:
        // no sorting and no removal of duplicates.
        QTest::newRow("the console's order stays")
            << QByteArray(R"([{"id":"old","mtime":100},{"id":"new","mtime":900},{"id":"new","mtime":50}])")
            << QList<Item>{{u"old"_s, u"разговор"_s, QString(), at(100)},
                           {u"new"_s, u"разговор"_s, QString(), at(900)},
                           {u"new"_s, u"разговор"_s, QString(), at(50)}};
    }
    void reading()
    {
        QFETCH(QByteArray, answer);
        // Runs the bytes through parsing, decoding and the section's own reader, then compares
        // with the "items" column of the current table row.
        QTEST(activityItems(json::decode<JSONValue>(json::parse(answer))), "items");
    }

    void opensAChatAsATab()
    {
        ActivityFixture f;
        const double ts = console::ScriptedChat::startTs;
        // updatedAt is in milliseconds, so this chat is 86400000 ms, one day, older than the
        // shop's. It belongs to the first project yet is expected in the second row, which shows
        // that the newer chat leads and not the project order.
        f.board->projects[0].chats = QJsonArray{
            QJsonObject{{"id"_L1, u"c-old"_s}, {"title"_L1, u"Разбор логов"_s}, {"updatedAt"_L1, ts - 86400000.0}}};
        f.board->projects[1].chats = QJsonArray{
            QJsonObject{{"id"_L1, u"c-shop"_s}, {"title"_L1, u"Цены на витрине"_s}, {"updatedAt"_L1, ts}}};
        f.section->show();
        // No events have run since the section was shown, so the answer cannot have been handled
        // yet and the loading state can be checked without a race.
        QVERIFY(f.section->loading());
        QVERIFY(f.section->findChild<QWidget*>(u"activitySpinner"_s)->isVisible());
        QTRY_VERIFY(!f.section->loading());
        QCOMPARE(f.section->items().size(), 2);
        QCOMPARE(f.rowTexts().first(),
                 u"Цены на витрине|Магазин|"_s + relativeDateText(QDateTime::fromMSecsSinceEpoch(qint64(ts), Qt::UTC)));
        QVERIFY(f.rowTexts().at(1).startsWith(u"Разбор логов|Зувекс|"_s));
        QVERIFY(!f.rows().first()->findChild<KitLabel*>(u"actionSymbol"_s));

        // A click in the row's empty middle opens the chat in its project.
        QAbstractButton* row = f.rows().at(1);
        QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(row->width() / 2, row->height() / 2));
        QTRY_COMPARE(f.workspace->activeId(), std::optional<QString>(u"c-old"_s));
        QCOMPARE(f.workspace->tabs().size(), 1);
        QCOMPARE(f.requestsTo("POST", u"/api/projects/zuvex/chats/c-old"_s).size(), 1);

        // Again from the keyboard: the open tab is made active, not opened twice.
        f.rows().first()->setFocus();
        QTest::keyClick(f.rows().first(), Qt::Key_Return);
        QTRY_COMPARE(f.workspace->activeId(), std::optional<QString>(u"c-shop"_s));
        f.rows().at(1)->setFocus();
        QTest::keyClick(f.rows().at(1), Qt::Key_Space);
        QTRY_COMPARE(f.workspace->activeId(), std::optional<QString>(u"c-old"_s));
        QCOMPARE(f.workspace->tabs().size(), 2);
        QCOMPARE(f.requestsTo("POST", u"/api/projects/zuvex/chats/c-old"_s).size(), 1);
    }

    //! The owner opens the cabinet at the activity and clicks a chat: it opens as a tab.
    void fromTheCabinetWindow()
    {
        ActivityFixture f;
        f.board->projects[1].chats = QJsonArray{QJsonObject{{"id"_L1, u"c-shop"_s}, {"title"_L1, u"Цены"_s}}};
        // Declared after the fixture, so the window and its sections are destroyed before the
        // store and preferences they use.
        SettingsWindow window(f.store.get(), f.preferences.get());
        registerSettingsSections(window, f.context());
        window.select(SettingsWindow::Section::live);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The window makes a section of its own. The fixture's section is never shown here and so
        // loads nothing, which lets the request count below speak for the window's section alone.
        auto* section = qobject_cast<ActivitySection*>(window.sectionView(SettingsWindow::Section::live));
        QVERIFY(section);
        QTRY_COMPARE(section->items().size(), 1);
        auto* row = section->findChild<QAbstractButton*>(u"activityRow"_s);
        QTRY_VERIFY(row->isVisible());
        QTest::mouseClick(row, Qt::LeftButton);
        QTRY_COMPARE(f.workspace->activeId(), std::optional<QString>(u"c-shop"_s));
        QCOMPARE(f.workspace->tabs().size(), 1);
        // Shown again, the section neither reads again nor forgets its rows.
        window.select(SettingsWindow::Section::plans);
        window.select(SettingsWindow::Section::live);
        // Nothing signals that a request was not sent, so a second read gets a short while to turn
        // up before the count is taken.
        QTest::qWait(30);
        QCOMPARE(f.requestsTo("GET", u"/api/old/activity"_s).size(), 1);
        QCOMPARE(window.sectionView(SettingsWindow::Section::live), section);
    }

    //! A chat the console refuses to open says why above the rows, also once the section is
    //! hidden; the reason goes once another chat opens from it.
    void refusedChatSaysWhy()
    {
        ActivityFixture f;
        f.board->projects[1].chats = QJsonArray{QJsonObject{{"id"_L1, u"c-1"_s}, {"title"_L1, u"Цены"_s}}};
        // A fixed answer is used because the list has to name a chat, c-gone, that the board's
        // project does not hold.
        f.answer(R"([{"id":"c-gone","title":"Удалённый","project":"shop"},{"id":"c-1","title":"Цены","project":"shop"}])");
        test::useLook(true);
        f.section->setAutoFillBackground(true);
        f.show();
        auto* line = f.section->findChild<KitLabel*>(u"activityOpenFailure"_s);
        QVERIFY(!line->isVisibleTo(f.section.get()));
        // The fault is good for one request: the first click gets the 404, and the later click on
        // c-1 reaches the board.
        f.console.addFault(HttpFault::route("POST", u"/api/projects/{id}/chats/{chat}"_s).respond(Response::error(404, u"gone"_s)).times(1));
        QTest::mouseClick(f.rows().at(0), Qt::LeftButton);
        // Hidden before events run again, so the refusal arrives while the section is out of sight
        // and must still be there when it is shown.
        f.section->hide();
        QTRY_COMPARE(f.section->openFailure(), std::optional<QString>(u"Разговор не открылся: Не найдено на сервере"_s));
        f.section->show();
        QCOMPARE(line->text(), u"Разговор не открылся: Не найдено на сервере"_s);
        QVERIFY(line->isVisible());
        QVERIFY(f.workspace->tabs().isEmpty());
        QCOMPARE(f.rows().size(), 2);
        QTest::qWait(30);
        test::saveShot(f.section.get(), u"activity-open-refused"_s);

        QTest::mouseClick(f.rows().at(1), Qt::LeftButton);
        QTRY_COMPARE(f.workspace->activeId(), std::optional<QString>(u"c-1"_s));
        // The line is hidden again after a successful open, and the stored reason is cleared with
        // it, so it cannot come back at the next showing.
        QTRY_VERIFY(!line->isVisible());
        QCOMPARE(f.section->openFailure(), std::nullopt);
    }

    void findsTheProjectByNameOrId()
    {
        ActivityFixture f;
        f.board->projects[1].chats = QJsonArray{QJsonObject{{"id"_L1, u"c-1"_s}, {"title"_L1, u"Цены"_s}}};
        // The first item names its project by the id "shop", where other tests use the name
        // "Магазин"; the second names a project that does not exist.
        f.answer(R"({"items":[{"id":"c-1","title":"Цены","project":"shop"},{"id":"c-2","project":"нет такого"}]})");
        f.show();
        // The item with the unknown project is opened first, so the wait for c-1 also gives a
        // wrong request or tab time to appear before the checks below.
        f.section->open(f.section->items().at(1));
        f.section->open(f.section->items().at(0));
        QTRY_COMPARE(f.workspace->activeId(), std::optional<QString>(u"c-1"_s));
        QCOMPARE(f.workspace->tabs().size(), 1);
        QVERIFY(f.requestsTo("POST", u"/api/projects/shop/chats/c-2"_s).isEmpty());
        QCOMPARE(f.requestsTo("POST", u"/api/projects/shop/chats/c-1"_s).size(), 1);
    }

    void failuresShowNothing()
    {
        ActivityFixture f;
        f.answer(R"([{"id":"c-1","title":"Цены","project":"Магазин"}])");
        f.show();
        QCOMPARE(f.rowTexts(), QStringList{u"Цены|Магазин"_s});
        // A failed read keeps the rows of the earlier one and says nothing.
        f.console.addFault(HttpFault::route("GET", u"/api/old/activity"_s).respond(Response::error(500, u"boom"_s)));
        // Loads again on the same section while its rows are up, and waits for the end, so the
        // rows compared next are those left after the failure.
        test::await(f.section->load());
        QCOMPARE(f.rowTexts(), QStringList{u"Цены|Магазин"_s});
        QVERIFY(!f.section->findChild<KitLabel*>(u"activityEmpty"_s)->isVisible());

        // A new fixture is needed, since the first one still has rows to keep. With no earlier
        // rows, a failed read looks the same as an empty list.
        ActivityFixture fresh;
        fresh.console.addFault(HttpFault::route("GET", u"/api/old/activity"_s).respond(Response::error(500, u"boom"_s)));
        fresh.show();
        QVERIFY(fresh.section->findChild<KitLabel*>(u"activityEmpty"_s)->isVisible());
        QCOMPARE(fresh.section->findChild<KitLabel*>(u"activityEmpty"_s)->text(), u"Пока тихо."_s);

        // Without a client the load still ends and the empty text shows, but no request reaches
        // the console.
        ActivityFixture unpaired(false);
        unpaired.show();
        QVERIFY(unpaired.section->findChild<KitLabel*>(u"activityEmpty"_s)->isVisible());
        QVERIFY(unpaired.console.requests().isEmpty());
    }

    void shots()
    {
        // Each look gets a fresh fixture. The pictures are saved here, not compared, so apart from
        // the load ending there is nothing to fail.
        for (bool dark : {true, false}) {
            ActivityFixture f;
            // Times are taken back from the present so that the relative dates read alike on
            // different days: 600 s is ten minutes ago, 90000 s is 25 hours. The third item has
            // neither title nor time and shows the fallback.
            const qint64 now = QDateTime::currentSecsSinceEpoch();
            const QByteArray body = QJsonDocument(QJsonObject{
                {"items"_L1,
                 QJsonArray{
                     QJsonObject{{"id"_L1, u"a"_s}, {"title"_L1, u"Цены на витрине после обновления каталога"_s},
                                 {"project"_L1, u"Магазин"_s}, {"mtime"_L1, double(now - 600)}},
                     QJsonObject{{"id"_L1, u"b"_s}, {"title"_L1, u"Сводка по заказам за вчера"_s},
                                 {"project"_L1, u"Зувекс"_s}, {"mtime"_L1, double(now - 90000)}},
                     QJsonObject{{"id"_L1, u"c"_s}, {"project"_L1, u"Зувекс"_s}},
                 }}}).toJson(QJsonDocument::Compact);
            f.answer(body.constData());
            test::useLook(dark);
            f.section->setAutoFillBackground(true);
            f.show();
            const QString suffix = dark ? u"-dark"_s : u"-light"_s;
            f.section->resize(900, 400);
            // Lets the new size reach the layout before the picture is taken.
            QTest::qWait(30);
            test::saveShot(f.section.get(), u"activity-wide"_s + suffix);
            f.section->resize(460, 400);
            QTest::qWait(30);
            test::saveShot(f.section.get(), u"activity-narrow"_s + suffix);
        }
    }
};

} // namespace zuvex

// The test class is defined in a source file, so its generated moc code has to be included after
// it, as the next line does.
QTEST_MAIN(zuvex::TestActivity)
#include "tst_activity.moc"
