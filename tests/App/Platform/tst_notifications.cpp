/*
 * Posts notifications through `FreedesktopNotificationCenter` to a live server and checks what
 * comes back. The `dunstctl` program plays the user: it clicks, closes, counts and opens the menu,
 * where a script picks a button. Answers arrive as signals and collect in two lists, which `init`
 * empties before each test once the screen is clear. Posting is a coroutine and the server is
 * another process, so results are polled with the `QTRY_` macros, which keep events running. The
 * bus and the server must be up before the one shared center is created.
 */
#include "App/Platform/FreedesktopNotificationCenter.h"

#include "PrivateSession.h"

#include <QCoroTask>
#include <QDBusMessage>
#include <QGuiApplication>
#include <QJsonDocument>

using namespace Qt::StringLiterals;
using namespace zuvex;

// Against a real notification server (dunst on a virtual display) on a private bus. dunst's menu
// program is a script that picks the button named in a file, standing in for the user's click.
class TestNotifications : public QObject
{
    Q_OBJECT

public:
    // The session is only borrowed: it must outlive this object, which uses its home directory and
    // pauses its server.
    explicit TestNotifications(test::PrivateSession& session)
        : m_session(session)
    {
    }

private:
    test::PrivateSession& m_session;
    // Created once in `initTestCase` and shared by the tests, so each of them has to start from an
    // empty screen.
    std::unique_ptr<FreedesktopNotificationCenter> center;
    // Filled by `responded`; `replyRequests` is filled by `replyRequested`, for a reply button
    // whose text the application still has to ask for.
    QList<NotificationResponse> responses;
    QList<NotificationResponse> replyRequests;

    // Blocks without running this thread's events, so a signal caused by the command is seen only
    // once a later `QTRY_` or `qWait` spins the loop. The program finds the private bus through
    // the inherited environment.
    static QByteArray dunstctl(const QStringList& args)
    {
        QProcess p;
        p.start(u"dunstctl"_s, args);
        p.waitForFinished(5000);
        return p.readAllStandardOutput().trimmed();
    }

    // Empty or non-numeric output converts to 0.
    int displayed() { return dunstctl({u"count"_s, u"displayed"_s}).toInt(); }

    //! Posts without waiting; `done` turns true once the service has answered.
    void startPosting(NotificationRequest request, bool& done)
    {
        // The lambda captures nothing because the closure is gone after this statement while the
        // coroutine may still be suspended; parameters live on in its frame. The dropped task
        // keeps running, so `done` must outlive the answer.
        [](FreedesktopNotificationCenter* c, NotificationRequest r, bool& done) -> QCoro::Task<void> {
            auto addCall = c->add(std::move(r));
            co_await addCall;
            done = true;
        }(center.get(), std::move(request), done);
    }

    // Leaves the title where the picker script looks for it, then has dunst open its menu, which
    // runs that script. The file is closed first so that the script reads the complete title.
    void pick(const QString& title)
    {
        QFile f(m_session.home() + u"/pick"_s);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(title.toUtf8());
        f.close();
        dunstctl({u"context"_s});
    }

    // Returns once the notification is on the screen. It waits for a count of exactly 1, so
    // nothing else may be displayed when it is called.
    void post(const QString& identifier, const QString& body = u"Можно выполнить команду?"_s)
    {
        NotificationRequest request;
        request.identifier = identifier;
        request.content.title = u"Нужно разрешение · Сборка"_s;
        request.content.body = body;
        request.content.categoryIdentifier = u"ZUVEX_PERMISSION"_s;
        request.content.userInfo = {{u"sessionId"_s, u"s1"_s}, {u"requestId"_s, identifier}};
        request.content.interruption = NotificationContent::Interruption::timeSensitive;
        bool done = false;
        QString error;
        [](FreedesktopNotificationCenter* c, NotificationRequest r, bool& done, QString& error) -> QCoro::Task<void> {
            // An exception that escaped here would leave `done` false and the wait below would
            // time out without a reason; its text is carried out and shown instead.
            try {
                auto addCall = c->add(std::move(r));
                co_await addCall;
            } catch (const std::exception& e) {
                error = QString::fromUtf8(e.what());
            }
            done = true;
        }(center.get(), request, done, error);
        QTRY_VERIFY(done);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // The service's answer to the post does not prove that the notification is visible yet.
        QTRY_COMPARE(displayed(), 1);
    }

private Q_SLOTS:
    void initTestCase()
    {
        center = std::make_unique<FreedesktopNotificationCenter>();
        auto action = [](const QString& id, const QString& title, bool destructive = false) {
            NotificationAction a;
            a.identifier = id;
            a.title = title;
            a.destructive = destructive;
            return a;
        };
        NotificationAction reply = action(u"ZUVEX_REPLY"_s, u"Ответить"_s);
        // Marks the one button that expects typed text; the tests below rely on its being treated
        // differently from a plain button.
        reply.textInput = true;
        reply.textInputButton = u"Отправить"_s;
        reply.textInputPlaceholder = u"Ваш ответ агенту"_s;
        // A request names only its category and gets its buttons from here, so the categories have
        // to be set before the first post.
        center->setCategories(
            {{u"ZUVEX_PERMISSION"_s, {action(u"ZUVEX_ALLOW"_s, u"Разрешить"_s), action(u"ZUVEX_DENY"_s, u"Отклонить"_s, true)}},
             {u"ZUVEX_ASK"_s, {reply, action(u"ZUVEX_OPTION_0"_s, u"Вариант 1"_s)}}});
        connect(center.get(), &NotificationCenter::responded, this, [this](const NotificationResponse& r) { responses << r; });
        connect(center.get(), &NotificationCenter::replyRequested, this,
                [this](const NotificationResponse& r) { replyRequests << r; });
    }

    // Runs before each test, and is also called by hand between two halves of a test that need a
    // fresh start.
    void init()
    {
        dunstctl({u"close-all"_s});
        QTRY_COMPARE(displayed(), 0);
        // Closing a notification may itself be reported as a dismissal. Clearing the lists before
        // such signals arrive would leave an old response at index 0 of the next test.
        QTest::qWait(100); // the service's closing signals
        responses.clear();
        replyRequests.clear();
    }

    void serverIsReachable()
    {
        // Empty until the coroutine has its answer, which tells "no answer yet" apart from every
        // real status.
        std::optional<NotificationCenter::Authorization> status;
        [](FreedesktopNotificationCenter* c, std::optional<NotificationCenter::Authorization>& out) -> QCoro::Task<void> {
            auto authorizationCall = c->authorization();
            out = co_await authorizationCall;
        }(center.get(), status);
        QTRY_VERIFY(status.has_value());
        QCOMPARE(*status, NotificationCenter::Authorization::authorized);
        QVERIFY(center->capabilities().contains(u"actions"_s));
    }

    void clickAndButtonsReachTheApplication()
    {
        post(u"attention-r1"_s);
        // Invokes the notification's default action, the same as a click on its body rather than
        // on a button.
        dunstctl({u"action"_s, u"0"_s});
        QTRY_COMPARE(responses.size(), 1);
        QCOMPARE(responses[0].actionIdentifier, NotificationCenter::defaultAction);
        QCOMPARE(responses[0].requestIdentifier, u"attention-r1"_s);
        QCOMPARE(responses[0].userInfo.value(u"sessionId"_s).toString(), u"s1"_s);

        // Clears the first half's notification and response, so that the count of 1 in `post` and
        // `responses[0]` refer to the second.
        init();
        post(u"attention-r2"_s);
        pick(u"Разрешить"_s);
        QTRY_VERIFY(!responses.isEmpty());
        QCOMPARE(responses[0].actionIdentifier, u"ZUVEX_ALLOW"_s);
        QCOMPARE(responses[0].userInfo.value(u"requestId"_s).toString(), u"attention-r2"_s);
    }

    void replyWithoutInlineFieldAsksTheApplication()
    {
        // This server has no text field of its own, which is the condition for the reply to come
        // through `replyRequested`, without text.
        QVERIFY(!center->capabilities().contains(u"inline-reply"_s));
        NotificationRequest request;
        request.identifier = u"attention-q1"_s;
        request.content.title = u"Агент спрашивает · План"_s;
        request.content.body = u"Какой вариант?"_s;
        request.content.categoryIdentifier = u"ZUVEX_ASK"_s;
        request.content.userInfo = {{u"sessionId"_s, u"s1"_s}, {u"requestId"_s, u"q1"_s}};
        bool done = false;
        startPosting(request, done);
        QTRY_VERIFY(done);
        QTRY_COMPARE(displayed(), 1);
        pick(u"Ответить"_s);
        QTRY_COMPARE(replyRequests.size(), 1);
        QCOMPARE(replyRequests[0].actionIdentifier, u"ZUVEX_REPLY"_s);
        QVERIFY(!replyRequests[0].text.has_value());
        // Another response, such as a dismissal, may arrive as well; only the reply itself must
        // not be delivered before there is text.
        QVERIFY(responses.isEmpty() || responses.first().actionIdentifier != u"ZUVEX_REPLY"_s);

        // The application's dialog answers once; a second answer, or one after sign-out, is dropped.
        NotificationResponse typed = replyRequests[0];
        typed.text = u"Второй"_s;
        responses.clear();
        // Called twice with the same answer. `respond` delivers before it returns, so the count
        // can be checked at once.
        center->respond(typed);
        center->respond(typed);
        QCOMPARE(responses.size(), 1);
        QCOMPARE(responses[0].text, std::optional<QString>(u"Второй"_s));

        init();
        QTRY_VERIFY(center->capabilities().contains(u"actions"_s));
        // Posts the same identifier again to open a new reply. Otherwise `typed` would be dropped
        // below merely because it had been answered before, and `removeAll` would prove nothing.
        [](FreedesktopNotificationCenter* c, NotificationRequest r) -> QCoro::Task<void> {
            auto addCall = c->add(std::move(r));
            co_await addCall;
        }(center.get(), request);
        QTRY_COMPARE(displayed(), 1);
        pick(u"Ответить"_s);
        QTRY_COMPARE(replyRequests.size(), 1);
        center->removeAll();
        center->respond(typed);
        // No wait is needed: a delivered answer would already be in the list, as the first half
        // showed.
        QVERIFY(responses.isEmpty());
    }

    void aNotificationStillBeingPostedIsWithdrawnToo()
    {
        NotificationRequest request;
        request.identifier = u"attention-r5"_s;
        request.content.title = u"Нужно разрешение · Сборка"_s;
        request.content.categoryIdentifier = u"ZUVEX_PERMISSION"_s;
        request.content.userInfo = {{u"sessionId"_s, u"s1"_s}, {u"requestId"_s, u"r5"_s}};
        const auto posting = [](FreedesktopNotificationCenter* c, NotificationRequest r, bool& done) -> QCoro::Task<void> {
            auto addCall = c->add(std::move(r));
            co_await addCall;
            done = true;
        };
        // The service may answer before the post can be caught in flight; try until it is.
        bool caught = false;
        for (int attempt = 0; attempt < 20 && !caught; ++attempt) {
            bool done = false;
            posting(center.get(), request, done);
            // The call returns at the coroutine's first suspension. If `done` is still false, the
            // service has not answered and `removeAll` meets a post in flight.
            caught = !done;
            center->removeAll();
            // The coroutine writes to this round's `done`, so it has to finish before the round
            // ends.
            QTRY_VERIFY(done);
            QTRY_COMPARE(displayed(), 0);
        }
        // If every post was answered at once, the case never arose and neither a pass nor a
        // failure would mean anything.
        if (!caught)
            QSKIP("the notification service answered every post at once");
        // A notification left behind would answer this click. Absence cannot be polled for, so the
        // test allows a fixed time before it looks.
        dunstctl({u"action"_s, u"0"_s});
        QTest::qWait(200);
        QVERIFY(responses.isEmpty());
    }

    void dismissalIsReported()
    {
        post(u"finish-s1-1"_s);
        dunstctl({u"close"_s});
        QTRY_COMPARE(responses.size(), 1);
        QCOMPARE(responses[0].actionIdentifier, NotificationCenter::dismissAction);
    }

    void bodies_data()
    {
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("markup");
        QTest::addColumn<QString>("expected");
        // With markup on, characters that the server would take for tags are escaped; the next row
        // shows that a plain server gets them untouched, since it would display the entities
        // literally.
        QTest::newRow("markup escaped") << QString() << u"<b>rm -rf</b> & co"_s << true << u"&lt;b&gt;rm -rf&lt;/b&gt; &amp; co"_s;
        QTest::newRow("plain server gets plain text") << QString() << u"<b>x</b>"_s << false << u"<b>x</b>"_s;
        QTest::newRow("subtitle leads") << u"Готово · p1"_s << u"Итог"_s << true << u"Готово · p1\nИтог"_s;
    }
    void bodies()
    {
        QFETCH(QString, subtitle);
        QFETCH(QString, body);
        QFETCH(bool, markup);
        QFETCH(QString, expected);
        NotificationContent content;
        content.subtitle = subtitle;
        content.body = body;
        QCOMPARE(FreedesktopNotificationCenter::bodyText(content, markup), expected);
    }

    void foreignNotificationsAreIgnored()
    {
        // Another client's notification, clicked: nothing reaches us.
        QDBusMessage m = QDBusMessage::createMethodCall(u"org.freedesktop.Notifications"_s, u"/org/freedesktop/Notifications"_s,
                                                        u"org.freedesktop.Notifications"_s, u"Notify"_s);
        // The explicit `uint` and `int` matter because D-Bus matches argument types. Id 0 replaces
        // no earlier notification, and -1 leaves the timeout to the server.
        m << u"other"_s << uint(0) << QString() << u"T"_s << u"B"_s << QStringList{u"default"_s, u"Open"_s}
          << QVariantMap{} << int(-1);
        // A separately named connection gets its own address on the bus, so the server sees a
        // different client; `sessionBus()` would return the shared one.
        auto other = QDBusConnection::connectToBus(QString::fromUtf8(qgetenv("DBUS_SESSION_BUS_ADDRESS")), u"other"_s);
        QCOMPARE(other.call(m).type(), QDBusMessage::ReplyMessage);
        QTRY_COMPARE(displayed(), 1);
        dunstctl({u"action"_s, u"0"_s});
        QTest::qWait(300);
        QVERIFY(responses.isEmpty());
    }

    void removeWithdrawsThatOne()
    {
        post(u"attention-r6"_s);
        center->remove(u"attention-r7"_s); // never posted: closes nothing
        QTest::qWait(100);
        QCOMPARE(displayed(), 1);
        center->remove(u"attention-r6"_s);
        QTRY_COMPARE(displayed(), 0);

        // One still being posted is closed as soon as the service has it.
        NotificationRequest request;
        request.identifier = u"attention-r8"_s;
        request.content.title = u"Нужно разрешение · Сборка"_s;
        request.content.categoryIdentifier = u"ZUVEX_PERMISSION"_s;
        bool done = false;
        // A busy machine's service may answer before the remove comes: it is held until then.
        m_session.holdNotificationServer(true);
        startPosting(request, done);
        QTest::qWait(20);
        // Kept for later instead of checked here: a failed `QVERIFY` returns at once and would
        // leave the server stopped for the tests that follow.
        const bool answeredWhileHeld = done;
        center->remove(u"attention-r8"_s);
        m_session.holdNotificationServer(false);
        QVERIFY(!answeredWhileHeld);
        QTRY_VERIFY(done);
        QTRY_COMPARE(displayed(), 0);
        // The first 0 may be read before the notification has appeared at all, so the count is
        // taken again after a pause.
        QTest::qWait(200);
        QCOMPARE(displayed(), 0);
        QVERIFY(responses.isEmpty());
    }

    void removeAllWithdrawsOurs()
    {
        post(u"attention-r4"_s);
        center->removeAll();
        QTRY_COMPARE(displayed(), 0);
        // A withdrawal by the application is not reported back as a dismissal by the user.
        QVERIFY(responses.isEmpty());
    }
};

// Locals are destroyed in reverse order: the test and its center go first, while the bus still
// runs, then the session stops its processes. The application object comes before the session,
// which changes `DISPLAY` when it starts the server.
int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    test::PrivateSession session;
    const QString picker = session.home() + u"/pick.sh"_s;
    QFile script(picker);
    if (!script.open(QIODevice::WriteOnly))
        return 1;
    // Prints the first menu line that contains the wanted title. The match is on a literal part of
    // the line, so dunst may put other text around it, and the title is read anew at each run.
    script.write("#!/bin/sh\ngrep -m1 -F \"$(cat '" + session.home().toUtf8() + "/pick')\"\n");
    script.close();
    // Dunst runs the script as a program, so its owner needs the execute permission.
    script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    // The bus has to come first, because the notification server registers its name there.
    if (!session.startBus() || !session.startNotificationServer(picker)) {
        qCritical("could not start a private D-Bus session with a notification server");
        return 1;
    }
    TestNotifications test(session);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_notifications.moc"
