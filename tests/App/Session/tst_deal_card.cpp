/*
 * Drives the task card of a chat against a console running inside the test: what the card shows,
 * what its continue, done and hide buttons send, and how it behaves when the console refuses. Each
 * widget test builds a Fixture, hands a task to the workspace, clicks a button of the card and
 * then looks at three places: the requests the console recorded, the task the workspace still
 * holds and the failure line on the card. The wording helpers are tested without a Fixture.
 * Answers arrive through the event loop, so their effects are awaited with QTRY macros, while
 * plain checks right after a click cover what must happen at once.
 */
#include "App/Kit/KitLabel.h"
#include "App/Kit/Theme.h"
#include "App/Platform/NotificationCenter.h"
#include "App/Platform/Preferences.h"
#include "App/Session/DealCard.h"
#include "App/Session/DealText.h"
#include "App/State/Notifier.h"
#include "App/State/Workspace.h"
#include "ZuvexCore/Live/MemoryVault.h"
#include "ZuvexCore/Live/RelayStore.h"
#include "ZuvexCore/Live/SessionController.h"
#include "ZuvexCore/Relay/UrlSession.h"
#include "ZuvexCore/Support/Clock.h"
#include "support/Shots.h"
#include "tools/console/HttpFault.h"
#include "tools/console/ScriptedChat.h"
#include "tools/console/TestConsole.h"
#include "support/LookScope.h"

#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using zuvex::console::HttpFault;
using zuvex::console::RecordedRequest;
using zuvex::console::Response;
using zuvex::console::ScriptedChat;
using zuvex::console::TestConsole;

namespace zuvex {

namespace {

const QString kChat = ScriptedChat::sessionId;
const QString kProject = ScriptedChat::projectId;
// Route templates, not real paths: they register handlers and faults, and Fixture::requests
// compares them with the route of each recorded request. The names in braces are the keys for
// capture().
const QString kTaskRoute = u"/api/projects/{id}/tasks/{task}"_s;
const QString kPromptRoute = u"/api/sessions/{id}/prompt"_s;

// Builds an open task with a fixed id, title and creation time, so that tests vary just the
// optional lines. Empty strings for summary, remaining and file stand for lines the card leaves
// out. The creation time is in milliseconds since the epoch, taken from a local time of 09:30.
ProjectTask task(const QString& summary, const QString& remaining, const QString& file,
                 std::optional<QString> author = std::nullopt)
{
    ProjectTask t;
    t.id = u"t-1"_s;
    t.title = u"Пароль с пробелом в форме входа"_s;
    t.status = u"open"_s;
    t.summary = summary;
    t.remaining = remaining;
    t.file = file;
    t.author = std::move(author);
    t.chats = {u"other"_s, kChat};
    t.createdAt = double(QDateTime(QDate(2026, 12, 19), QTime(9, 30)).toMSecsSinceEpoch());
    return t;
}

const ProjectTask kFull = task(u"пароль больше не обрезается в форме входа"_s,
                               u"обновить тест формы и проверить вход с телефона"_s, u"docs/tasks/login-space.md"_s,
                               u"Аня"_s);

//! A workspace on the test console with the scripted chat open and active, and the task card on it.
struct Fixture
{
    // Builds from the bottom up, because each layer takes bare pointers to the ones before it:
    // vault and notifier, store, workspace, then the card. The tab is opened before the card
    // exists, so the card starts with a chat to send to.
    explicit Fixture(bool dark = true)
    {
        QVERIFY(console.start() != 0);
        ScriptedChat::install(console);
        console.resetSession(kChat);
        console.route("GET", u"/api/sessions/{id}/events"_s, [](const RecordedRequest&) {
            return Response::json(QJsonObject{{u"lastSeq"_s, 0}, {u"state"_s, u"idle"_s}, {u"events"_s, QJsonArray{}}});
        });
        console.route("PATCH", kTaskRoute,
                      [](const RecordedRequest&) { return Response::json(QJsonObject{{u"ok"_s, true}}); });
        // The lists are empty but valid, so the reload after a finished task succeeds and leaves
        // an entry for the project that tests can wait for.
        console.route("GET", u"/api/projects/{id}/tasks"_s,
                      [](const RecordedRequest&) { return Response::json(QJsonObject{{u"tasks"_s, QJsonArray{}}}); });
        console.route("GET", u"/api/projects/{id}/folders"_s,
                      [](const RecordedRequest&) { return Response::json(QJsonObject{{u"folders"_s, QJsonArray{}}}); });
        console.route("GET", u"/api/projects/{id}/chats"_s,
                      [](const RecordedRequest&) { return Response::json(QJsonObject{{u"chats"_s, QJsonArray{}}}); });
        vault = std::make_shared<MemoryVault>(
            RelayCredentials{*RelayEndpoint::fromAddress(console.baseUrl()), u"tok-1"_s, u"dev-1"_s});
        notifier = std::make_unique<Notifier>(&center, preferences.get());
        store = std::make_unique<RelayStore>(vault, &clock, &urlSession);
        workspace = std::make_unique<Workspace>(store.get(), preferences.get(), notifier.get());
        RelaySession session;
        session.id = kChat;
        session.projectId = kProject;
        session.title = u"Пароль с пробелом"_s;
        workspace->openTab(session, u"Зувекс"_s);
        card = std::make_unique<DealCard>(workspace.get());
        test::useLook(dark ? Appearance::dark : Appearance::light);
        // The height of 10 is a placeholder; fit() works out the real one before a picture is
        // taken.
        card->resize(720, 10);
        card->show();
    }
    // Takes the layers down in reverse while the console, clock and UrlSession still live. The
    // event rounds let work already queued finish, and moving the clock 120 s on passes the 15 s
    // and 45 s limits, so waits tied to it end here and not in a later test.
    ~Fixture()
    {
        card.reset();
        workspace.reset();
        store.reset();
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        clock.advance(120s);
        QCoreApplication::processEvents();
    }

    void open(const ProjectTask& t) { workspace->setTask(Workspace::TaskRef{kProject, t}); }
    // Keeps the order in which the console recorded the requests, and counts refused ones too.
    QList<RecordedRequest> requests(const QString& route) const
    {
        QList<RecordedRequest> out;
        for (const RecordedRequest& r : console.requests())
            if (r.route == route)
                out.append(r);
        return out;
    }
    QPushButton* button(const QString& name) const { return card->findChild<QPushButton*>(name); }
    // Asks whether the child would show if the card did, so the answer does not depend on the
    // card's own visibility. The name must belong to an existing child, as the pointer is used
    // unchecked.
    bool visible(const QString& name) const { return card->findChild<QWidget*>(name)->isVisibleTo(card.get()); }
    // Text in a hidden label counts as no failure, so an empty result means that the user sees
    // none.
    QString failure() const
    {
        auto* label = card->findChild<QLabel*>(u"dealFailure"_s);
        return label->isVisibleTo(card.get()) ? label->text() : QString();
    }
    // Gives the card the height its present width needs. A new size can change the layout and with
    // it the height, so this runs three times, with events processed before each measurement. When
    // heightForWidth gives nothing above zero, the size hint is used.
    void fit()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            card->resize(card->width(), card->heightForWidth(card->width()) > 0 ? card->heightForWidth(card->width())
                                                                                 : card->sizeHint().height());
        }
        QCoreApplication::processEvents();
    }

    // The order of these members matters: they are destroyed from the last to the first, so the
    // clock outlives the UrlSession that points to it, and the preferences and center outlive the
    // notifier.
    TestConsole console;
    FakeClock clock;
    UrlSession urlSession{{15s, 45s}, &clock};
    std::shared_ptr<MemoryVault> vault;
    std::unique_ptr<Preferences> preferences = Preferences::inMemory();
    MemoryNotificationCenter center;
    std::unique_ptr<Notifier> notifier;
    std::unique_ptr<RelayStore> store;
    std::unique_ptr<Workspace> workspace;
    std::unique_ptr<DealCard> card;
};

} // namespace

class TestDealCard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // ---- what the card says and sends

    void continuePrompt_data()
    {
        QTest::addColumn<ProjectTask>("task");
        QTest::addColumn<QString>("expected");
        // Empty fields drop their whole line, but the blank line before the closing sentence
        // stays.
        QTest::newRow("title only") << task({}, {}, {})
                                    << u"Продолжаем: Пароль с пробелом в форме входа.\n"
                                       u"\nНачни с проверки текущего состояния, потом продолжай."_s;
        QTest::newRow("all three") << kFull
                                   << u"Продолжаем: Пароль с пробелом в форме входа.\n"
                                      u"Уже сделано: пароль больше не обрезается в форме входа\n"
                                      u"Осталось: обновить тест формы и проверить вход с телефона\n"
                                      u"Файл задачи: docs/tasks/login-space.md — сверься и обнови его, "
                                      u"когда продвинемся.\n"
                                      u"\nНачни с проверки текущего состояния, потом продолжай."_s;
        // The field is tested for being empty and is not trimmed: two spaces keep the line, which
        // then ends in three, one from the label and two from the value.
        QTest::newRow("blank summary is not empty") << task(u"  "_s, {}, {})
                                                    << u"Продолжаем: Пароль с пробелом в форме входа.\n"
                                                       u"Уже сделано:   \n"
                                                       u"\nНачни с проверки текущего состояния, потом продолжай."_s;
    }
    void continuePrompt()
    {
        // This local hides the helper function task() for the rest of the slot.
        QFETCH(ProjectTask, task);
        QFETCH(QString, expected);
        QCOMPARE(DealText::continuePrompt(task), expected);
    }

    void posted_data()
    {
        QTest::addColumn<std::optional<QString>>("author");
        QTest::addColumn<double>("createdAt");
        QTest::addColumn<QString>("expected");
        const QDateTime created(QDate(2026, 12, 19), QTime(9, 30));
        const double ms = double(created.toMSecsSinceEpoch());
        QTest::newRow("author") << std::optional<QString>(u"Аня"_s) << ms << u"поставил: Аня · сегодня, 09:30"_s;
        QTest::newRow("no author") << std::optional<QString>() << ms << u"поставлено · сегодня, 09:30"_s;
        // An empty author reads like no author at all. 86400000 ms is 24 hours, so the time moves
        // to 09:30 the day before and the wording from today to yesterday.
        QTest::newRow("empty author") << std::optional<QString>(u""_s) << ms - 86400000.0
                                      << u"поставлено · вчера, 09:30"_s;
    }
    void posted()
    {
        QFETCH(std::optional<QString>, author);
        QFETCH(double, createdAt);
        QFETCH(QString, expected);
        ProjectTask t;
        t.author = author;
        t.createdAt = createdAt;
        // The current moment is passed in, fixed at 18:00 on the creation day, so the result does
        // not depend on when the test runs.
        QCOMPARE(taskPostedText(t, QDateTime(QDate(2026, 12, 19), QTime(18, 0))), expected);
    }

    void linesFollowTheTask()
    {
        Fixture f;
        f.open(task({}, {}, {}));
        QCOMPARE(f.card->findChild<QLabel*>(u"dealTitle"_s)->text(), u"Пароль с пробелом в форме входа"_s);
        QVERIFY(f.visible(u"dealPosted"_s));
        QVERIFY(!f.visible(u"dealSummary"_s));
        QVERIFY(!f.visible(u"dealRemaining"_s));
        QVERIFY(!f.visible(u"dealFile"_s));
        // The same card goes from the bare task to the full one, so lines hidden before must come
        // back.
        f.open(kFull);
        QVERIFY(f.visible(u"dealSummary"_s));
        QVERIFY(f.visible(u"dealRemaining"_s));
        QVERIFY(f.visible(u"dealFile"_s));
        QCOMPARE(f.card->findChild<QLabel*>(u"dealFile"_s)->text(), u"docs/tasks/login-space.md"_s);
        QVERIFY(f.card->findChild<QLabel*>(u"dealPosted"_s)->text().startsWith(u"поставил: Аня · "_s));
    }

    // ---- the actions against the console

    void continueSendsThePrompt()
    {
        Fixture f;
        f.open(kFull);
        QTest::mouseClick(f.button(u"dealContinue"_s), Qt::LeftButton);
        QTRY_COMPARE(f.requests(kPromptRoute).size(), 1);
        QCOMPARE(f.requests(kPromptRoute).first().json().toObject().value("text"_L1).toString(),
                 DealText::continuePrompt(kFull));
        QCOMPARE(f.requests(kPromptRoute).first().capture(u"id"_s), kChat);
        QVERIFY(f.workspace->task().has_value()); // the card stays
        QCOMPARE(f.failure(), QString());
    }

    void refusedContinueShowsTheFailure()
    {
        Fixture f;
        f.open(kFull);
        // The fault answers one request and is then used up, so the second click below reaches the
        // normal handler.
        f.console.addFault(HttpFault::route("POST", kPromptRoute).respond(Response::error(500, u"x"_s)).times(1));
        QTest::mouseClick(f.button(u"dealContinue"_s), Qt::LeftButton);
        QTRY_VERIFY(!f.failure().isEmpty());
        const SessionController* controller = f.workspace->tabs().first().controller.get();
        // The fallback keeps the check honest: with no error in the controller the card's text
        // would be compared with a question mark and not with an empty string.
        QCOMPARE(f.failure(), controller->lastError().value_or(u"?"_s));
        QVERIFY(f.workspace->task().has_value());
        // The next attempt goes through and takes the failure away.
        QTest::mouseClick(f.button(u"dealContinue"_s), Qt::LeftButton);
        // Checked without waiting: the old failure goes as soon as the button is pressed, before
        // the console has answered.
        QCOMPARE(f.failure(), QString());
        QTRY_COMPARE(f.requests(kPromptRoute).size(), 2);
    }

    void continueWithoutAnActiveTabSendsNothing()
    {
        Fixture f;
        f.open(kFull);
        f.workspace->setActiveId(std::nullopt);
        QTest::mouseClick(f.button(u"dealContinue"_s), Qt::LeftButton);
        // A request that must not come cannot be awaited, so this leaves 50 ms for one to turn up.
        QTest::qWait(50);
        QVERIFY(f.requests(kPromptRoute).isEmpty());
    }

    void doneMarksTheTaskAndReloads()
    {
        Fixture f;
        f.open(kFull);
        QTest::mouseClick(f.button(u"dealDone"_s), Qt::LeftButton);
        QTRY_VERIFY(!f.workspace->task().has_value());
        const QList<RecordedRequest> patches = f.requests(kTaskRoute);
        QCOMPARE(patches.size(), 1);
        QCOMPARE(patches.first().capture(u"task"_s), u"t-1"_s);
        // The whole body is compared, so any field sent besides the status would fail here.
        QCOMPARE(patches.first().json(), QJsonValue(QJsonObject{{u"status"_s, u"done"_s}}));
        // The project's lists are read again.
        QTRY_VERIFY(f.workspace->tasks().contains(kProject));
        // Exactly one read also shows that opening the tab and the task did not fetch this list.
        QCOMPARE(f.requests(u"/api/projects/{id}/tasks"_s).size(), 1);
        QCOMPARE(f.failure(), QString());
    }

    void refusedDoneKeepsTheCard_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("server error") << 500;
        QTest::newRow("not found") << 404;
    }
    void refusedDoneKeepsTheCard()
    {
        QFETCH(int, status);
        Fixture f;
        f.open(kFull);
        f.console.addFault(HttpFault::route("PATCH", kTaskRoute).respond(Response::error(status, u"x"_s)).times(1));
        QTest::mouseClick(f.button(u"dealDone"_s), Qt::LeftButton);
        // Has to come before the event loop runs again, since the refusal enables the button once
        // more.
        QVERIFY(!f.button(u"dealDone"_s)->isEnabled()); // one call at a time
        QTRY_VERIFY(!f.failure().isEmpty());
        QVERIFY(f.workspace->task().has_value());
        QCOMPARE(f.workspace->task()->task.id, u"t-1"_s);
        QVERIFY(f.button(u"dealDone"_s)->isEnabled());
        QVERIFY(f.requests(u"/api/projects/{id}/tasks"_s).isEmpty());
        // The failure line makes the card taller, so it is measured again before the picture.
        f.fit();
        test::saveShot(f.card.get(), u"deal-card-failure-dark"_s);

        // Pressed again, the console takes it.
        QTest::mouseClick(f.button(u"dealDone"_s), Qt::LeftButton);
        QTRY_VERIFY(!f.workspace->task().has_value());
        QCOMPARE(f.requests(kTaskRoute).size(), 2);
        QTRY_VERIFY(f.workspace->tasks().contains(kProject));
    }

    void doneWithoutAConsoleSaysSo()
    {
        Fixture f;
        f.open(kFull);
        // Signing out after the task is open leaves the card in place with no console to call; the
        // message must then appear within the click itself.
        f.store->signOut();
        QTest::mouseClick(f.button(u"dealDone"_s), Qt::LeftButton);
        QCOMPARE(f.failure(), DealText::noConsole.toString());
        QVERIFY(f.requests(kTaskRoute).isEmpty());
    }

    void hideSendsNothing()
    {
        Fixture f;
        f.open(kFull);
        QTest::mouseClick(f.button(u"dealHide"_s), Qt::LeftButton);
        QVERIFY(!f.workspace->task().has_value());
        QTest::qWait(50);
        QVERIFY(f.requests(kTaskRoute).isEmpty());
        QVERIFY(f.requests(kPromptRoute).isEmpty());
    }

    void shots_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("dark") << true;
        QTest::newRow("light") << false;
    }
    void shots()
    {
        QFETCH(bool, dark);
        const QString suffix = dark ? u"dark"_s : u"light"_s;
        Fixture f(dark);
        ProjectTask longer = kFull;
        // Long enough to wrap, which shows how the card grows at 720 and, below, at 420 pixels
        // wide.
        longer.remaining = u"обновить тест формы входа под новое поведение, проверить вход с телефона и с планшета, "
                           u"прогнать весь набор тестов авторизации, обновить описание в документации и сообщить "
                           u"в канал поддержки, что пробел в пароле больше не обрезается"_s;
        f.open(longer);
        f.fit();
        test::saveShot(f.card.get(), u"deal-card-wide-"_s + suffix);
        f.card->resize(420, 10);
        f.fit();
        test::saveShot(f.card.get(), u"deal-card-small-"_s + suffix);
        f.open(task({}, {}, {}));
        f.card->resize(720, 10);
        f.fit();
        test::saveShot(f.card.get(), u"deal-card-bare-"_s + suffix);
    }
};

} // namespace zuvex

// Supplies main with the QApplication that widgets need. The moc file is included after it because
// the Q_OBJECT class is defined in this .cpp and not in a header.
QTEST_MAIN(zuvex::TestDealCard)
#include "tst_deal_card.moc"
