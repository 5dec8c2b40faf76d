/*
 * Tests how a response to a notification becomes either a window opening or an answer sent to the
 * console. Each test gets a fresh local console with a permission request and a question open, a
 * vault holding credentials, and an in-memory notification center. A response goes in directly
 * through handle() or through the center, and the tests then check the router's signals, the POST
 * requests the console recorded and the notices posted. Taps emit signals and send nothing;
 * buttons send an answer and emit no activation.
 */
#include "App/Platform/NotificationCenter.h"
#include "App/Platform/Preferences.h"
#include "App/State/KeychainVault.h"
#include "App/State/NotificationRouter.h"
#include "App/State/Notifier.h"
#include "ZuvexCore/Live/MemoryVault.h"
#include "ZuvexCore/Relay/RelayError.h"
#include "tools/console/ScriptedChat.h"
#include "tools/console/TestConsole.h"
#include "support/TestSupport.h"

#include <QCoroSignal>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace zuvex;
using console::RecordedRequest;
using console::ScriptedChat;
using console::TestConsole;

namespace {

// Builds a notification's payload. An argument left out leaves its key out too, so a row can test
// a missing id and not merely an empty one.
QVariantMap info(std::optional<QString> sessionId, std::optional<QString> requestId, QVariant options = {},
                 std::optional<QString> reportId = {})
{
    QVariantMap m;
    if (sessionId)
        m.insert(u"sessionId"_s, *sessionId);
    if (requestId)
        m.insert(u"requestId"_s, *requestId);
    // An invalid variant stands for no options. A valid one goes in whatever its type, which the
    // row with options of a wrong type relies on.
    if (options.isValid())
        m.insert(u"options"_s, options);
    if (reportId)
        m.insert(u"reportId"_s, *reportId);
    return m;
}

//! Items in memory whose reads without blocking wait until answered; counts the blocking ones.
class HeldKeychain final : public QObject, public Keychain
{
    Q_OBJECT

public:
    // Still answers at once, but is counted, so a test can prove that nobody took the blocking
    // way.
    Result read(const QString& service, const QString& account) override
    {
        ++blockingReads;
        return items.read(service, account);
    }
    Result write(const QString& service, const QString& account, const QByteArray& data) override
    {
        return items.write(service, account, data);
    }
    Result remove(const QString& service, const QString& account) override { return items.remove(service, account); }
    // The arguments are taken by value because the coroutine goes on after the caller's expression
    // has ended.
    QCoro::Task<Result> readWithoutBlocking(QString service, QString account) override
    {
        // Only a signal emitted after this wait has begun resumes it. An answer() that comes
        // before the read is lost, and the read would then wait for the next one.
        co_await qCoro(this, &HeldKeychain::answered);
        co_return items.read(service, account);
    }
    // One call releases every read waiting at that moment.
    void answer() { Q_EMIT answered(); }

    MemoryKeychain items;
    int blockingReads = 0;

Q_SIGNALS:
    void answered();
};

} // namespace

class tst_NotificationRouter : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestConsole> m_console;
    // Shared with the router, so clearing it in a test takes the credentials from the router as
    // well.
    std::shared_ptr<MemoryVault> m_vault;
    std::unique_ptr<MemoryNotificationCenter> m_center;
    // Built with a plain pointer to the center, so it must be destroyed before the center is.
    std::unique_ptr<NotificationRouter> m_router;

    TestConsole& console() { return *m_console; }
    NotificationRouter& router() { return *m_router; }

    // Runs one response to its end before returning, so callers can check requests and notices
    // straight away. An exception becomes false, which lets the calling test fail through QVERIFY.
    bool handle(QString action, QVariantMap userInfo, std::optional<QString> text = {})
    {
        try {
            test::await(router().handleResponse({std::move(action), std::move(text), u"n-1"_s, std::move(userInfo)}));
            return true;
        } catch (...) {
            return false;
        }
    }

    // The log up to the open permission request, then the open question.
    void loadOpenRequests()
    {
        // The session is emptied first, so its log holds just the events appended below.
        console().resetSession(ScriptedChat::sessionId);
        for (const QJsonObject& event : ScriptedChat::eventLog()) {
            const qint64 seq = event.value("seq"_L1).toInteger();
            // Events between the permission request and the question are skipped. Both requests
            // therefore stay open, and the console can accept an answer to either within the same
            // setup.
            if (seq <= ScriptedChat::permissionRequestSeq || seq == ScriptedChat::questionSeq)
                console().appendEvent(ScriptedChat::sessionId, event);
        }
    }

    // The recorded POST requests in the order the console lists them. Requests by other methods
    // are left out, so they do not disturb the counts.
    QList<RecordedRequest> commands() const
    {
        QList<RecordedRequest> out;
        for (const RecordedRequest& r : m_console->requests())
            if (r.method == "POST")
                out << r;
        return out;
    }

private Q_SLOTS:
    void init()
    {
        m_console = std::make_unique<TestConsole>();
        // The console has to be listening before its base URL is put into the credentials below.
        QVERIFY(m_console->start() != 0);
        ScriptedChat::install(*m_console);
        loadOpenRequests();
        // The token here is the one the tests later expect in the Authorization header.
        m_vault = std::make_shared<MemoryVault>(
            RelayCredentials{RelayEndpoint(QUrl(m_console->baseUrl())), u"tok-1"_s, u"dev-1"_s});
        m_center = std::make_unique<MemoryNotificationCenter>();
        m_router = std::make_unique<NotificationRouter>(m_center.get(), m_vault);
    }

    void cleanup()
    {
        // The reverse of the order in init(): the router goes first because it points to the
        // center, and the console goes last.
        m_router.reset();
        m_center.reset();
        m_console.reset();
    }

    // An empty session or report means that its signal must not come at all. The activation count
    // is separate, because a tap may raise the window without opening anything in particular.
    void tapsOpenWhatTheNotificationNames_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QVariantMap>("userInfo");
        QTest::addColumn<int>("activations");
        QTest::addColumn<QString>("session");
        QTest::addColumn<QString>("report");
        QTest::newRow("done") << NotificationCenter::defaultAction << info(u"s-1"_s, {}) << 1 << u"s-1"_s << QString();
        QTest::newRow("attention: opens, sends nothing")
            << NotificationCenter::defaultAction << info(u"s-1"_s, u"perm-1"_s) << 1 << u"s-1"_s << QString();
        QTest::newRow("test notification") << NotificationCenter::defaultAction << QVariantMap() << 1 << QString()
                                           << QString();
        // Both ids are present, yet only the report's signal is expected.
        QTest::newRow("report wins over chat")
            << NotificationCenter::defaultAction << info(u"s-1"_s, {}, {}, u"rep-3"_s) << 1 << QString() << u"rep-3"_s;
        // The number 7 must not be turned into a session called "7"; the window still comes up.
        QTest::newRow("id of another type counts as absent")
            << NotificationCenter::defaultAction << QVariantMap{{u"sessionId"_s, 7}} << 1 << QString() << QString();
        QTest::newRow("dismissed") << NotificationCenter::dismissAction << info(u"s-1"_s, u"perm-1"_s) << 0 << QString()
                                   << QString();
        // Without a request id there is nothing to answer, and a button does not fall back to
        // opening the chat.
        QTest::newRow("button without a request id")
            << Notifier::allowAction << info(u"s-1"_s, {}) << 0 << QString() << QString();
    }

    void tapsOpenWhatTheNotificationNames()
    {
        QFETCH(QString, action);
        QFETCH(QVariantMap, userInfo);
        QFETCH(int, activations);
        QFETCH(QString, session);
        QFETCH(QString, report);
        // The spies must exist before the response is handled, since they record only later
        // emissions.
        QSignalSpy activated(m_router.get(), &NotificationRouter::activationRequested);
        QSignalSpy sessions(m_router.get(), &NotificationRouter::openSessionRequested);
        QSignalSpy reports(m_router.get(), &NotificationRouter::openReportRequested);
        QVERIFY(handle(action, userInfo));
        QCOMPARE(activated.size(), activations);
        // On a mismatch QCOMPARE leaves the test, so the first entry is read below only when there
        // is one.
        QCOMPARE(sessions.size(), session.isEmpty() ? 0 : 1);
        if (!session.isEmpty())
            QCOMPARE(sessions[0][0].toString(), session);
        QCOMPARE(reports.size(), report.isEmpty() ? 0 : 1);
        if (!report.isEmpty())
            QCOMPARE(reports[0][0].toString(), report);
        QCOMPARE(commands().size(), 0);
    }

    // An empty path marks a row where nothing may be sent. The other rows name the endpoint and
    // the JSON the console must receive.
    void buttonsAnswerTheConsole_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("requestId");
        QTest::addColumn<QVariant>("options");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("body");
        const QByteArray permission = "/api/sessions/s-login/permission";
        const QByteArray answer = "/api/sessions/s-login/answer";
        const QVariant two = QStringList{u"Обновить тест"_s, u"Оставить как есть"_s};
        QTest::newRow("allow") << Notifier::allowAction << u"perm-1"_s << QVariant() << QString() << permission
                               << R"({"requestId":"perm-1","decision":"allow"})"_ba;
        QTest::newRow("deny") << Notifier::denyAction << u"perm-1"_s << QVariant() << QString() << permission
                              << R"({"requestId":"perm-1","decision":"deny"})"_ba;
        QTest::newRow("reply, trimmed") << Notifier::replyAction << u"q-1"_s << two << u"  Сделай по-другому \n"_s
                                        << answer << R"({"requestId":"q-1","answer":"Сделай по-другому"})"_ba;
        // Option numbers count from zero, and what goes out is the option's text, not its number.
        QTest::newRow("first option, full text") << u"ZUVEX_OPTION_0"_s << u"q-1"_s << two << QString() << answer
                                                 << R"({"requestId":"q-1","answer":"Обновить тест"})"_ba;
        // A list of variants is a different type from a string list, and both have to be
        // understood. Number 1 picks the second entry, "Нет".
        QTest::newRow("options as a list of variants")
            << u"ZUVEX_OPTION_1"_s << u"q-1"_s << QVariant(QVariantList{u"Да"_s, u"Нет"_s}) << QString() << answer
            << R"({"requestId":"q-1","answer":"Нет"})"_ba;
        // With two options the valid numbers are 0 and 1, so 2 is just past the end.
        QTest::newRow("third option of two") << u"ZUVEX_OPTION_2"_s << u"q-1"_s << two << QString() << QByteArray()
                                             << QByteArray();
        QTest::newRow("option number missing") << u"ZUVEX_OPTION_"_s << u"q-1"_s << two << QString() << QByteArray()
                                               << QByteArray();
        // QString's own number parsing accepts "+0" as 0, so a plain conversion would wrongly
        // choose the first option.
        QTest::newRow("option number signed") << u"ZUVEX_OPTION_+0"_s << u"q-1"_s << two << QString() << QByteArray()
                                              << QByteArray();
        QTest::newRow("option number not decimal") << u"ZUVEX_OPTION_x"_s << u"q-1"_s << two << QString()
                                                   << QByteArray() << QByteArray();
        // QVariant can convert a single string to a list of one, so without a check of the type
        // this would send "Да".
        QTest::newRow("options of another type") << u"ZUVEX_OPTION_0"_s << u"q-1"_s << QVariant(u"Да"_s) << QString()
                                                 << QByteArray() << QByteArray();
        // Trimming leaves nothing, so no empty answer goes out.
        QTest::newRow("reply of blanks") << Notifier::replyAction << u"q-1"_s << two << u" \n\t "_s << QByteArray()
                                         << QByteArray();
        QTest::newRow("unknown action") << u"ZUVEX_SNOOZE"_s << u"q-1"_s << two << QString() << QByteArray()
                                        << QByteArray();
    }

    void buttonsAnswerTheConsole()
    {
        QFETCH(QString, action);
        QFETCH(QString, requestId);
        QFETCH(QVariant, options);
        QFETCH(QString, text);
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, body);
        QSignalSpy activated(m_router.get(), &NotificationRouter::activationRequested);
        // A null string in the row means that the response carries no text; the blank reply is not
        // null and does reach the router.
        QVERIFY(handle(action, info(ScriptedChat::sessionId, requestId, options),
                       text.isNull() ? std::nullopt : std::optional(text)));
        const QList<RecordedRequest> sent = commands();
        // An answer given from a button leaves the window where it is, and neither success nor an
        // ignored button posts a notice.
        QCOMPARE(activated.size(), 0);
        QCOMPARE(m_center->posted.size(), 0);
        if (path.isEmpty()) {
            QCOMPARE(sent.size(), 0);
            return;
        }
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].rawPath, path);
        QCOMPARE(sent[0].header("Authorization"), "Bearer tok-1"_ba);
        // Parsed JSON is compared, so key order and spacing do not matter.
        QCOMPARE(test::parseJson(sent[0].body), test::parseJson(body));
        // Matching the expected body is not enough: the console must also have found the request
        // open and accepted the answer.
        QVERIFY2(sent[0].responseStatus / 100 == 2, "the console took the answer");
    }

    void noCredentialsSendsNothing()
    {
        // With an empty vault the response still ends normally, without a request and without a
        // failure notice.
        m_vault->clear();
        QVERIFY(handle(Notifier::allowAction, info(ScriptedChat::sessionId, u"perm-1"_s)));
        QCOMPARE(commands().size(), 0);
        QCOMPARE(m_center->posted.size(), 0);
    }

    // The keychain may wait for its unlock as long as the user likes: the answer waits for it
    // without holding up the window, and goes out once the credentials come.
    void keychainIsReadWithoutBlocking()
    {
        HeldKeychain keychain;
        const RelayCredentials saved{RelayEndpoint(QUrl(console().baseUrl())), u"tok-1"_s, u"dev-1"_s};
        // Written to the inner items directly, so the credentials are in place before the router
        // asks for them.
        keychain.items.write(KeychainVault::serviceName, u"device-credentials"_s, saved.toJson());
        auto prefs = Preferences::inMemory();
        // There is no legacy keychain and no data folder, so the held keychain is the only source
        // of credentials.
        auto vault = std::make_shared<KeychainVault>(KeychainVault::serviceName, u"device-credentials"_s,
                                                     KeychainVault::Places{&keychain, prefs.get(), nullptr, std::nullopt});
        // A center of its own keeps this response away from the router made in init(), which would
        // answer from the memory vault at once.
        MemoryNotificationCenter center;
        NotificationRouter router(&center, vault);
        QSignalSpy done(&router, &NotificationRouter::responseHandled);
        center.respond({Notifier::allowAction, std::nullopt, u"n-1"_s, info(ScriptedChat::sessionId, u"perm-1"_s)});
        // Turns the event loop so that the router reaches the keychain read and waits there. It
        // also gives a request sent too early time to show up in the checks below.
        QTest::qWait(50);
        QCOMPARE(done.size(), 0);
        QCOMPARE(commands().size(), 0);

        keychain.answer();
        QTRY_COMPARE(done.size(), 1);
        // The answer could also have gone out after a blocking read, so the count has to prove
        // that none took place.
        QCOMPARE(keychain.blockingReads, 0);
        const QList<RecordedRequest> sent = commands();
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].header("Authorization"), "Bearer tok-1"_ba);
        QCOMPARE(sent[0].responseStatus / 100, 2);
    }

    void refusedAnswerPostsTheFailureNotice()
    {
        // q-9 was never asked: the console refuses with 409.
        QVERIFY(handle(u"ZUVEX_OPTION_0"_s, info(ScriptedChat::sessionId, u"q-9"_s, QStringList{u"Да"_s})));
        const QList<RecordedRequest> sent = commands();
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].responseStatus, 409);
        QCOMPARE(m_center->posted.size(), 1);
        const NotificationRequest& notice = m_center->posted[0];
        // The identifier is made from the request id, here "failed-" and "q-9".
        QCOMPARE(notice.identifier, u"failed-q-9"_s);
        QCOMPARE(notice.content.title, u"Ответ не дошёл"_s);
        // The expected reason is built from the same status and error body, so the test does not
        // repeat the error's wording.
        QCOMPARE(notice.content.body,
                 u"Откройте разговор и ответьте там: "_s
                     + RelayError::fromResponse(409, R"({"error":"request_not_pending"})"_ba).readableMessage());
        // The comparison above would also pass if the readable message were empty on both sides;
        // this rules that out.
        QVERIFY(notice.content.body.size() > u"Откройте разговор и ответьте там: "_s.size());
        // The chat's id alone is carried, without a request id or options, so the notice can open
        // the chat but not answer again.
        QCOMPARE(notice.content.userInfo, QVariantMap({{u"sessionId"_s, ScriptedChat::sessionId}}));
        QVERIFY(notice.content.categoryIdentifier.isEmpty());

        // A click on the notice opens its chat.
        QSignalSpy sessions(m_router.get(), &NotificationRouter::openSessionRequested);
        m_center->act(u"failed-q-9"_s, NotificationCenter::defaultAction);
        QTRY_COMPARE(sessions.size(), 1);
        QCOMPARE(sessions[0][0].toString(), ScriptedChat::sessionId);
    }

    void unreachableConsolePostsTheTransportText()
    {
        // With the console stopped there is no HTTP status to report, so the text comes from the
        // failed connection. Just its beginning is compared, which leaves the details after it
        // free to vary.
        console().stop();
        QVERIFY(handle(Notifier::denyAction, info(ScriptedChat::sessionId, u"perm-1"_s)));
        QCOMPARE(m_center->posted.size(), 1);
        QVERIFY2(m_center->posted[0].content.body.startsWith(u"Откройте разговор и ответьте там: Нет связи с сервером: "_s),
                 qPrintable(m_center->posted[0].content.body));
    }

    void failedNoticeThatCannotBePostedIsIgnored()
    {
        // Both steps fail here: the console refuses the answer, then the center refuses the notice
        // about it. Handling must still end without an exception, and the answer is not sent a
        // second time.
        m_center->failPosting = true;
        QVERIFY(handle(u"ZUVEX_OPTION_0"_s, info(ScriptedChat::sessionId, u"q-9"_s, QStringList{u"Да"_s})));
        QCOMPARE(commands().size(), 1);
    }

    // The notifier's own notification, acted on through the center: what it stores is what the
    // router reads back.
    void notifierPayloadRoundTrip()
    {
        auto prefs = Preferences::inMemory();
        Notifier notifier(m_center.get(), prefs.get());
        // A fixed time keeps the result independent of when the test is run.
        notifier.setNow([] { return QDateTime(QDate(2026, 3, 14), QTime(12, 0)); });
        notifier.notifyAttention({ScriptedChat::sessionId, u"Логин"_s, SessionController::Attention::Kind::question,
                                  u"q-1"_s, u"Что делаем?"_s, {u"Обновить тест"_s, u"Оставить как есть"_s}});
        // The notification has to be shown before it can be acted on, so the test waits for it.
        QTRY_COMPARE(m_center->shown.size(), 1);
        QSignalSpy done(m_router.get(), &NotificationRouter::responseHandled);
        // The notifier names its notification "attention-" plus the request id. Button 1 must lead
        // to the second option, read from the payload the notifier stored.
        m_center->act(u"attention-q-1"_s, u"ZUVEX_OPTION_1"_s);
        QTRY_COMPARE(done.size(), 1);
        const QList<RecordedRequest> sent = commands();
        QCOMPARE(sent.size(), 1);
        QCOMPARE(test::parseJson(sent[0].body), test::parseJson(R"({"requestId":"q-1","answer":"Оставить как есть"})"_ba));
        QCOMPARE(sent[0].responseStatus / 100, 2);

        // Signed out: what was shown is withdrawn, so its buttons no longer answer.
        notifier.notifyAttention({ScriptedChat::sessionId, u"Логин"_s, SessionController::Attention::Kind::permission,
                                  u"perm-1"_s, u"Edit"_s, {}});
        // Two, because the question answered above still counts as shown.
        QTRY_COMPARE(m_center->shown.size(), 2);
        notifier.withdrawAll();
        m_center->act(u"attention-perm-1"_s, Notifier::allowAction);
        // Gives a response that slipped through a chance to be handled, so that the unchanged
        // counts below mean something.
        QCoreApplication::processEvents();
        QCOMPARE(done.size(), 1);
        QCOMPARE(commands().size(), 1);
    }
};

QTEST_GUILESS_MAIN(tst_NotificationRouter)
#include "tst_notification_router.moc"
