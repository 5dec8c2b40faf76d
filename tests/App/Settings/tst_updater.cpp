/*
 * Drives an updater against a local HTTP console and a fake clock, so feed answers, timeouts and
 * daily checks can be tested without the real site or real waiting. The pure parts (version
 * comparison, version text, address and feed parsing, last-check text) are tested through static
 * functions with tables of rows. The rest builds a Fixture per row or test, scripts the feed with
 * serve(), starts a check by hand, by clicking or by advancing the clock, and spins the event loop
 * until the result appears. A manual check sends HEAD and fetches the feed with GET only if that
 * succeeds, while a scheduled one goes straight to GET.
 */
#include "App/Kit/KitLabel.h"
#include "App/Kit/SettingsBlocks.h"
#include "App/Kit/Switch.h"
#include "App/Kit/Theme.h"
#include "App/Kit/ZuvexButton.h"
#include "App/Platform/Preferences.h"
#include "App/Settings/UpdateAlerts.h"
#include "App/Settings/Updater.h"
#include "App/Settings/UpdatesSection.h"
#include "ZuvexCore/Relay/UrlSession.h"
#include "support/Shots.h"
#include "tools/console/TestConsole.h"
#include "support/LookScope.h"

#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using zuvex::console::RecordedRequest;
using zuvex::console::Response;

// QTest keeps column values by metatype, and the data tables below use these three types as
// columns. The macro has to stand at global scope, outside namespace zuvex, and before the first
// use.
Q_DECLARE_METATYPE(std::optional<int>)
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(zuvex::Updater::ProbeResult::Kind)

namespace zuvex {

namespace {

//! An updater of version 1.4 (27) over a console that serves the feed at /feed.json.
struct Fixture
{
    // The default path gives a configured feed. An empty path leaves the address empty instead of
    // appending nothing to the base URL, which is how the unconfigured case is built.
    explicit Fixture(QString feedPath = u"/feed.json"_s)
    {
        // The console must be started first, because the updater's feed address is built from its
        // base URL.
        port = console.start();
        Q_ASSERT(port != 0);
        preferences = Preferences::inMemory();
        updater = std::make_unique<Updater>(
            BuildInfo{u"1.4"_s, u"27"_s, feedPath.isEmpty() ? QString() : console.baseUrl() + feedPath},
            preferences.get(), &network, &clock);
        // Wall time is fixed at noon UTC and is separate from the fake clock. Advancing `clock`
        // fires timers but does not move the time recorded as the last check, so tests can compare
        // it exactly.
        updater->setNow([] { return QDateTime(QDate(2026, 12, 19), QTime(12, 0), Qt::UTC); });
    }
    ~Fixture()
    {
        // The widget goes before the updater because the section in it was built on the updater's
        // raw pointer. Resetting both here, not in member destruction, leaves the console, network
        // and clock alive for the event rounds that follow.
        widget.reset();
        updater.reset();
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        // Moves the fake clock on so that waits of up to two minutes still pending on it run out
        // now, while the objects they may touch still exist.
        clock.advance(120s);
        QCoreApplication::processEvents();
    }
    //! The feed lists `version`; HEAD gets `headStatus`.
    void serve(const QString& version, int headStatus = 200, QString page = u"https://zuvex.example/download"_s)
    {
        // A HEAD answer carries no body.
        console.route("HEAD", u"/feed.json"_s, [headStatus](const RecordedRequest&) {
            return Response::empty(headStatus);
        });
        // GET answers with the feed whatever headStatus is. With a 404 for HEAD the feed is still
        // there to fetch, so a check that stops does so because of the HEAD answer alone.
        console.route("GET", u"/feed.json"_s, [version, page](const RecordedRequest&) {
            return Response::json(QJsonObject{{u"version"_s, version}, {u"page"_s, page}});
        });
    }
    // Counts requests by method over all paths since the console started. The count is never
    // reset, so a later check in the same test adds to it.
    int count(const QByteArray& method) const
    {
        int n = 0;
        for (const RecordedRequest& r : console.requests())
            n += r.method == method ? 1 : 0;
        return n;
    }
    // Spins the event loop for up to 5 seconds of real time, not fake clock time, and returns
    // false if the condition never holds. Callers wrap it in QVERIFY so that a timeout fails the
    // test.
    bool until(const std::function<bool()>& done) { return QTest::qWaitFor(done, 5000); }

    console::TestConsole console;
    quint16 port = 0;
    FakeClock clock;
    QNetworkAccessManager network;
    std::unique_ptr<Preferences> preferences;
    std::unique_ptr<Updater> updater;
    std::unique_ptr<QWidget> widget;
};

} // namespace

// QTest runs each private slot as a test. A slot ending in _data fills the table for its namesake,
// which then runs once per row.
class UpdaterTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void compareVersions_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        // The order is -1, 0 or 1 for a below, equal to or above b, and an empty optional when
        // either text is not a version. QTEST needs the column type to match the return type
        // exactly, hence std::optional(-1) and not a bare int.
        QTest::addColumn<std::optional<int>>("order");
        QTest::newRow("older") << u"1.4"_s << u"1.5"_s << std::optional(-1);
        QTest::newRow("newer") << u"2.0"_s << u"1.9.9"_s << std::optional(1);
        // Parts compare as numbers, not text: as strings "10" would sort before "9" and 1.10 would
        // look older than 1.9.
        QTest::newRow("ten after nine") << u"1.9"_s << u"1.10"_s << std::optional(-1);
        QTest::newRow("missing parts are zero") << u"1.4"_s << u"1.4.0"_s << std::optional(0);
        QTest::newRow("leading zeros") << u"1.04"_s << u"1.4"_s << std::optional(0);
        // The two differ only in the last digit of a part too long for a 64-bit integer. Parsing
        // into such an integer would overflow, and a double would round both to the same value.
        QTest::newRow("longer than 64 bits") << u"1.99999999999999999999"_s << u"1.99999999999999999998"_s
                                             << std::optional(1);
        QTest::newRow("a name, not a version") << u"1.4-beta"_s << u"1.4"_s << std::optional<int>();
        QTest::newRow("empty") << QString() << u"1.4"_s << std::optional<int>();
        QTest::newRow("two dots") << u"1..4"_s << u"1.4"_s << std::optional<int>();
    }

    void compareVersions()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QTEST(Updater::compareVersions(a, b), "order");
    }

    void versionText_data()
    {
        QTest::addColumn<std::optional<QString>>("version");
        QTest::addColumn<std::optional<QString>>("build");
        QTest::addColumn<QString>("text");
        QTest::newRow("both") << std::optional(u"1.4"_s) << std::optional(u"27"_s) << u"1.4 (27)"_s;
        QTest::newRow("no build") << std::optional(u"1.4"_s) << std::optional<QString>() << u"1.4 (—)"_s;
        // An empty build string is treated like an absent one, so the brackets hold a dash and are
        // never blank.
        QTest::newRow("empty build") << std::optional(u"1.4"_s) << std::optional(QString()) << u"1.4 (—)"_s;
        QTest::newRow("neither") << std::optional<QString>() << std::optional<QString>() << u"— (—)"_s;
    }

    void versionText()
    {
        QFETCH(std::optional<QString>, version);
        QFETCH(std::optional<QString>, build);
        QTEST(Updater::versionText(BuildInfo{version, build, QString()}), "text");
    }

    void feedAddress_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("url");
        QTest::newRow("none configured") << QString() << false;
        QTest::newRow("blank") << u"  "_s << false;
        QTest::newRow("https") << u"https://zuvex.example/feed.json"_s << true;
        QTest::newRow("no scheme") << u"zuvex.example/feed.json"_s << false;
        // This text parses as a URL with a scheme and a path, so a check of the scheme alone would
        // let it through.
        QTest::newRow("no host") << u"https:///feed.json"_s << false;
    }

    void feedAddress()
    {
        QFETCH(QString, address);
        QTEST(Updater::feedURL(address).has_value(), "url");
    }

    void readFeed_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<std::optional<QString>>("version");
        QTest::addColumn<std::optional<QString>>("page");
        QTest::newRow("version and page") << R"({"version":"1.5","page":"https://zuvex.example/get"})"_ba
                                          << std::optional(u"1.5"_s) << std::optional(u"https://zuvex.example/get"_s);
        QTest::newRow("a plain web page") << R"({"version":"1.5","page":"http://zuvex.example/get"})"_ba
                                          << std::optional(u"1.5"_s) << std::optional(u"http://zuvex.example/get"_s);
        // A bad page costs only the page: the item survives with its version, so the update can
        // still be announced without a link. A bad version, as in the later rows, drops the whole
        // item.
        QTest::newRow("a page that is no web page is dropped")
            << R"({"version":"2.0","page":"file:///usr/bin/zuvex"})"_ba << std::optional(u"2.0"_s)
            << std::optional<QString>();
        QTest::newRow("a script address is dropped") << R"j({"version":"2.0","page":"javascript:alert(1)"})j"_ba
                                                     << std::optional(u"2.0"_s) << std::optional<QString>();
        QTest::newRow("no page") << R"({"version":"2.0"})"_ba << std::optional(u"2.0"_s) << std::optional<QString>();
        QTest::newRow("a version that is not one") << R"({"version":"новая"})"_ba << std::optional<QString>()
                                                   << std::optional<QString>();
        QTest::newRow("a number for the version") << R"({"version":2})"_ba << std::optional<QString>()
                                                  << std::optional<QString>();
        QTest::newRow("not JSON") << "<rss/>"_ba << std::optional<QString>() << std::optional<QString>();
    }

    void readFeed()
    {
        QFETCH(QByteArray, body);
        QFETCH(std::optional<QString>, version);
        QFETCH(std::optional<QString>, page);
        const std::optional<Updater::FeedItem> item = Updater::readFeed(body);
        // The version column doubles as the expectation that an item exists at all. After the
        // early return below, both optionals are known to hold a value and can be dereferenced.
        QCOMPARE(item.has_value(), version.has_value());
        if (!item)
            return;
        QCOMPARE(item->version, *version);
        QCOMPARE(item->page.has_value(), page.has_value());
        if (page)
            QCOMPARE(item->page->toString(), *page);
    }

    void probe_data()
    {
        QTest::addColumn<int>("status");  // 0: the server is gone
        QTest::addColumn<Updater::ProbeResult::Kind>("kind");
        QTest::addColumn<std::optional<QString>>("note");
        QTest::newRow("ok") << 200 << Updater::ProbeResult::Kind::ok << std::optional<QString>();
        QTest::newRow("not there") << 404 << Updater::ProbeResult::Kind::missing
                                   << std::optional(u"Страница обновлений ещё не выложена — проверять пока негде."_s);
        QTest::newRow("HEAD not allowed") << 405 << Updater::ProbeResult::Kind::missing
                                          << std::optional(u"Страница обновлений ещё не выложена — проверять пока негде."_s);
        // 204 is a success code, yet it counts as missing, so testing for any 2xx answer would not
        // be enough.
        QTest::newRow("no content is not the feed") << 204 << Updater::ProbeResult::Kind::missing
                                                    << std::optional(u"Страница обновлений ещё не выложена — проверять пока негде."_s);
        QTest::newRow("no answer") << 0 << Updater::ProbeResult::Kind::failed
                                   << std::optional(u"Не дотянулся до сайта: сервер не принимает соединение"_s);
    }

    void probe()
    {
        QFETCH(int, status);
        Fixture f;
        f.serve(u"1.4"_s, status);
        // The console is stopped only after the fixture has taken its port, so the address is well
        // formed and the connection is refused. The route registered with status 0 is never
        // reached.
        if (status == 0)
            f.console.stop();
        const QUrl url = *f.updater->feedURL();
        std::optional<Updater::ProbeResult> result;
        // The coroutine reaches its captures through the lambda object, so the lambda is kept in a
        // named variable that outlives the task. Calling a temporary lambda would leave those
        // captures dangling after the first suspension.
        auto run = [&]() -> QCoro::Task<void> {
            auto probing = f.updater->probe(url);
            result = co_await probing;
        };
        QCoro::Task<void> task = run();
        QVERIFY(f.until([&] { return result.has_value(); }));
        QTEST(result->kind, "kind");
        // Counted before checkNow() below, which sends a HEAD of its own. For status 0 there is
        // nothing to count, since no request reaches the stopped console.
        if (status)
            QCOMPARE(f.count("HEAD"), 1);

        // The same through the manual check: its note, and the button free again.
        f.updater->checkNow();
        // checking() must already be true when checkNow() returns, otherwise the wait on the next
        // line would pass before the check had begun.
        QVERIFY(f.updater->checking());
        QVERIFY(f.until([&] { return !f.updater->checking(); }));
        QTEST(f.updater->note(), "note");
    }

    void aFeedThatDoesNotAnswerTimesOut()
    {
        Fixture f;
        f.console.route("HEAD", u"/feed.json"_s, [](const RecordedRequest&) { return Response::empty(200); });
        // The delay is far longer than the updater's limit, so the answer cannot arrive first and
        // only the fake clock can end the check.
        f.console.addFault(console::HttpFault::route("HEAD", u"/feed.json"_s).delay(60000));
        f.updater->checkNow();
        // The clock is moved only once the request has arrived. Time advanced before the wait was
        // set up would not count towards it.
        QVERIFY(f.until([&] { return f.count("HEAD") == 1; }));
        // Pins the limit at exactly 8 seconds: at 7999 ms the check still runs, and one more
        // millisecond ends it.
        f.clock.advance(7999ms);
        QCoreApplication::processEvents();
        QVERIFY(f.updater->checking());
        f.clock.advance(1ms);
        QVERIFY(f.until([&] { return !f.updater->checking(); }));
        QCOMPARE(f.updater->note(), u"Не дотянулся до сайта: сервер не ответил вовремя"_s);
    }

    void noFeedConfigured()
    {
        // Braces are needed here: with round brackets, Fixture f(QString()) would declare a
        // function instead of an object.
        Fixture f{QString()};
        QVERIFY(!f.updater->feedURL());
        f.updater->checkNow();
        QVERIFY(f.until([&] { return !f.updater->checking(); }));
        QCOMPARE(f.updater->note(), u"Не дотянулся до сайта: непонятный адрес ленты обновлений"_s);
        QVERIFY(f.console.requests().isEmpty());
    }

    void aCheckComparesAndOffersThePage_data()
    {
        QTest::addColumn<QString>("listed");
        QTest::addColumn<bool>("found");
        QTest::newRow("newer") << u"1.5"_s << true;
        // 1.4.0 equals the installed 1.4 because missing parts count as zero, so it is not
        // reported as an update.
        QTest::newRow("same") << u"1.4.0"_s << false;
        QTest::newRow("older") << u"1.3.9"_s << false;
    }

    void aCheckComparesAndOffersThePage()
    {
        QFETCH(QString, listed);
        QFETCH(bool, found);
        Fixture f;
        f.serve(listed);
        UpdateAlerts alerts(f.updater.get());
        QSignalSpy foundSpy(f.updater.get(), &Updater::updateFound);
        QSignalSpy upToDate(f.updater.get(), &Updater::upToDate);
        QVERIFY(!f.updater->lastCheck());
        f.updater->checkNow();
        // A second press and the menu's check while one runs start nothing.
        f.updater->checkNow();
        // Exactly one of the two signals must arrive, once. Had the second press started its own
        // check, the request counts below would be 2.
        QVERIFY(f.until([&] { return foundSpy.size() + upToDate.size() == 1; }));
        QCOMPARE(f.count("HEAD"), 1);
        QCOMPARE(f.count("GET"), 1);
        QCOMPARE(foundSpy.size(), found ? 1 : 0);
        QVERIFY(!f.updater->checking());
        QVERIFY(f.updater->canCheck());
        QCOMPARE(f.updater->note(), std::nullopt);
        QCOMPARE(f.updater->lastCheck(), QDateTime(QDate(2026, 12, 19), QTime(12, 0), Qt::UTC));
        QVERIFY(alerts.shown());
        QCOMPARE(alerts.shown()->text(), found ? u"Вышла версия "_s + listed : u"Новее версии нет"_s);
        // The button exists only when a newer version was found, and the feed's page here is a
        // valid https address.
        QCOMPARE(bool(alerts.shown()->findChild<QPushButton*>(u"openPage"_s)), found);
        test::saveShot(alerts.shown(), found ? u"updates-alert-found"_s : u"updates-alert-none"_s);
    }

    void aPageThatIsNoWebPageIsNotOffered()
    {
        Fixture f;
        // 9.0 is newer than 1.4, so the alert must appear. The file address is dropped when the
        // feed is read, which leaves the alert without its button.
        f.serve(u"9.0"_s, 200, u"file:///tmp/installer.sh"_s);
        UpdateAlerts alerts(f.updater.get());
        f.updater->checkNow();
        QVERIFY(f.until([&] { return alerts.shown() != nullptr; }));
        QCOMPARE(alerts.shown()->text(), u"Вышла версия 9.0"_s);
        QVERIFY(!alerts.shown()->findChild<QPushButton*>(u"openPage"_s));
    }

    void theNoteGoesWhenTheNextCheckStarts()
    {
        Fixture f;
        f.serve(u"1.4"_s, 404);
        f.updater->checkNow();
        QVERIFY(f.until([&] { return f.updater->note().has_value(); }));
        f.serve(u"1.4"_s, 200);
        f.updater->checkNow();
        // Checked without running the event loop, so the old note has to be cleared inside
        // checkNow() itself and not when the answer comes.
        QCOMPARE(f.updater->note(), std::nullopt);
        QVERIFY(f.until([&] { return f.updater->lastCheck().has_value(); }));
        QCOMPARE(f.updater->note(), std::nullopt);
    }

    void automaticChecksRunDailyWhileOn()
    {
        Fixture f;
        f.serve(u"1.5"_s);
        QSignalSpy found(f.updater.get(), &Updater::updateFound);
        QVERIFY(f.updater->automaticChecks());
        // None at start-up.
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
        QVERIFY(f.console.requests().isEmpty());
        // One second short of a day must bring no request; the last second then triggers the
        // check.
        f.clock.advance(24h - 1s);
        QCoreApplication::processEvents();
        QVERIFY(f.console.requests().isEmpty());
        f.clock.advance(1s);
        QVERIFY(f.until([&] { return found.size() == 1; }));
        // The second argument of updateFound is false for a check started by the timer.
        QCOMPARE(found.first().at(1).toBool(), false);
        QCOMPARE(f.count("GET"), 1);
        QCOMPARE(f.count("HEAD"), 0);

        // Off: the day passes without a check; on again: a day from then.
        f.updater->setAutomaticChecks(false);
        QCOMPARE(f.preferences->boolValue(Updater::automaticKey), false);
        f.clock.advance(48h);
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
        QCOMPARE(f.count("GET"), 1);
        f.updater->setAutomaticChecks(true);
        // The day counts from switching back on. The 48 hours that passed while off are not made
        // up for with an immediate check.
        f.clock.advance(24h);
        QVERIFY(f.until([&] { return f.count("GET") == 2; }));
    }

    void aQuietCheckSaysNothingWhenUpToDate()
    {
        Fixture f;
        f.serve(u"1.4"_s);
        UpdateAlerts alerts(f.updater.get());
        // The scheduled check finds the same version 1.4. A manual check would show an alert
        // saying so, but here only the last-check time changes.
        f.clock.advance(24h);
        QVERIFY(f.until([&] { return f.updater->lastCheck().has_value(); }));
        QVERIFY(!alerts.shown());
    }

    void lastCheckText_data()
    {
        QTest::addColumn<qint64>("secondsAgo");  // -1: never checked
        QTest::addColumn<QString>("text");
        QTest::newRow("never") << qint64(-1) << u"Ещё не проверяли"_s;
        QTest::newRow("just now") << qint64(0) << u"Проверяли сейчас"_s;
        // 310 seconds give 5 minutes, so the remainder is cut off. The numbers 5, 2 and 3 in these
        // rows also call for different Russian noun endings.
        QTest::newRow("minutes") << qint64(5 * 60 + 10) << u"Проверяли 5 минут назад"_s;
        QTest::newRow("hours") << qint64(2 * 3600) << u"Проверяли 2 часа назад"_s;
        QTest::newRow("a day") << qint64(26 * 3600) << u"Проверяли вчера"_s;
        QTest::newRow("days") << qint64(3 * 86400) << u"Проверяли 3 дня назад"_s;
    }

    void lastCheckText()
    {
        QFETCH(qint64, secondsAgo);
        const QDateTime now(QDate(2026, 12, 19), QTime(12, 0), Qt::UTC);
        // A negative number stands for no earlier check and becomes an empty optional, which keeps
        // the column a plain integer.
        const std::optional<QDateTime> last = secondsAgo < 0 ? std::nullopt : std::optional(now.addSecs(-secondsAgo));
        QTEST(UpdatesSection::lastCheckText(last, now), "text");
    }

    void theSectionAsTheOwnerUsesIt()
    {
        Fixture f;
        f.serve(u"1.4"_s, 404);
        auto made = std::make_unique<UpdatesSection>(f.updater.get());
        UpdatesSection* section = made.get();
        // The fixture takes ownership so that the section is destroyed before the updater it uses;
        // the raw pointer stays valid until then.
        f.widget = std::move(made);
        test::useLook(Appearance::dark);
        section->setAutoFillBackground(true);
        section->resize(760, 520);
        // The section must be shown before the note is tested, since isVisible() is false for any
        // child of a hidden window.
        section->show();
        QCOMPARE(section->findChild<KitLabel*>(u"version"_s)->text(), u"Сейчас установлено 1.4 (27)"_s);
        QCOMPARE(section->findChild<KitLabel*>(u"lastCheck"_s)->text(), u"Ещё не проверяли"_s);
        auto* button = section->findChild<ZuvexButton*>(u"checkNow"_s);
        auto* note = section->findChild<KitLabel*>(u"note"_s);
        QVERIFY(!note->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
        // Read straight after the click with no event loop in between, so the button must change
        // its text and disable itself at once.
        QCOMPARE(button->text(), u"Проверяю…"_s);
        QVERIFY(!button->isEnabled());
        QVERIFY(f.until([&] { return button->isEnabled(); }));
        QCOMPARE(button->text(), u"Проверить сейчас"_s);
        QVERIFY(note->isVisible());
        QCOMPARE(note->text(), u"Страница обновлений ещё не выложена — проверять пока негде."_s);
        test::saveShot(section, u"settings-updates-dark"_s);
        // The look changes while the section is on screen, so the second shot also shows that an
        // existing section can be repainted in the other theme.
        test::useLook(Appearance::light);
        test::saveShot(section, u"settings-updates-light"_s);

        auto* automatic = section->findChild<SwitchRow*>(u"automatic"_s);
        QVERIFY(automatic->isOn());
        // The click goes to the switch inside the row. Both the updater's setting and the row's
        // own state must follow it.
        QTest::mouseClick(automatic->toggle(), Qt::LeftButton);
        QVERIFY(!f.updater->automaticChecks());
        QVERIFY(!automatic->isOn());
    }
};

} // namespace zuvex

// Supplies main() with an application object, which the widget tests need. The moc output is
// included below because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(zuvex::UpdaterTest)
#include "tst_updater.moc"
