/*
 * Pins how errors of different origin become one V2Failure: an API error body, a relay error, any
 * thrown exception, and a non-2xx reply with its status and bytes. Each origin has its own data
 * table and compares whole values, so the kind, the status and the carried body all count. Further
 * tests fix the text shown to the user, the case checks and equality. The last table covers which
 * request paths isSafeV2Path() accepts.
 */
#include "ZuvexCore/Relay/RelayError.h"
#include "ZuvexCore/Support/Json.h"
#include "ZuvexCore/V2/Client/V2Failure.h"
#include "ZuvexCore/V2/Client/V2Request.h"

#include <QTest>

#include <stdexcept>

using namespace Qt::StringLiterals;
using namespace zuvex;

// Needed for these types to travel through the test tables; the macro has to stand at global scope
// and before addColumn() and QFETCH use the type.
Q_DECLARE_METATYPE(zuvex::V2Failure)
Q_DECLARE_METATYPE(zuvex::V2::APIError)
Q_DECLARE_METATYPE(zuvex::RelayError)
Q_DECLARE_METATYPE(std::exception_ptr)

namespace {

// Leaving out the message means no message at all, which differs from passing an empty string:
// equality and the displayed text both tell the two apart.
V2::APIError body(const QString& code, std::optional<QString> message = std::nullopt)
{
    return V2::APIError(code, std::move(message));
}

} // namespace

class TestV2Failure : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fromApiError_data()
    {
        QTest::addColumn<V2::APIError>("error");
        QTest::addColumn<V2Failure>("expected");
        QTest::newRow("not_found") << body(u"not_found"_s, u"нет"_s) << V2Failure::notFound(body(u"not_found"_s, u"нет"_s));
        QTest::newRow("item_not_found") << body(u"item_not_found"_s) << V2Failure::notFound(body(u"item_not_found"_s));
        // Five codes lead to the same kind, and each row is named after its code. The body is
        // carried along, so the original code can still be read from the failure.
        for (const char* code : {"exists", "conflict", "plan_changed", "not_proposed", "unclear"})
            QTest::newRow(code) << body(QString::fromLatin1(code)) << V2Failure::conflict(body(QString::fromLatin1(code)));
        // A signed-out failure carries no body, so the server's message is lost here.
        QTest::newRow("unauthorized drops the body") << body(u"unauthorized"_s, u"войдите"_s) << V2Failure::signedOut();
        // Codes are compared exactly. Whatever is not recognised, including an empty code, ends up
        // as a bad request with its body kept.
        QTest::newRow("letter case counts") << body(u"Not_Found"_s) << V2Failure::badRequest(body(u"Not_Found"_s));
        QTest::newRow("empty code") << body(QString()) << V2Failure::badRequest(body(QString()));
        QTest::newRow("other code") << body(u"too_long"_s, u"длинно"_s) << V2Failure::badRequest(body(u"too_long"_s, u"длинно"_s));
    }

    void fromApiError()
    {
        QFETCH(V2::APIError, error);
        QFETCH(V2Failure, expected);
        QCOMPARE(V2Failure(error), expected);
    }

    void fromRelayError_data()
    {
        QTest::addColumn<RelayError>("error");
        QTest::addColumn<V2Failure>("expected");
        // A relay server error has a message but no code, so the body gets an empty code.
        QTest::newRow("server with message") << RelayError::server(500, u"сломалось"_s)
                                             << V2Failure::server(500, body(QString(), u"сломалось"_s));
        // An empty message is turned into none. Otherwise it would count as a message and hide the
        // standard text "Сервер ответил 500".
        QTest::newRow("server, empty message is absent") << RelayError::server(500, QString())
                                                          << V2Failure::server(500, body(QString()));
        QTest::newRow("transport") << RelayError::transport(u"connection refused"_s) << V2Failure::offline(u"connection refused"_s);
        QTest::newRow("decoding") << RelayError::decoding(u"x: missing"_s) << V2Failure::decoding(u"x: missing"_s);
        // Relay errors with no matching kind become a server failure with status 0 and a readable
        // message; the method "totp" does not survive.
        QTest::newRow("otpRequired") << RelayError::otpRequired(u"totp"_s)
                                     << V2Failure::server(0, body(QString(), u"Нужен код подтверждения"_s));
        QTest::newRow("unauthorized") << RelayError::unauthorized() << V2Failure::signedOut();
        // The relay error has no body of its own, so one with the code not_found is supplied, and
        // apiError() gives something to read.
        QTest::newRow("notFound") << RelayError::notFound() << V2Failure::notFound(body(u"not_found"_s));
        // The expectation takes its wording from RelayError, so this row checks that the message
        // is passed on, not what it says.
        QTest::newRow("sessionIsRemote") << RelayError::sessionIsRemote()
                                         << V2Failure::server(0, body(QString(), RelayError::sessionIsRemote().readableMessage()));
        QTest::newRow("notRelay") << RelayError::notRelay() << V2Failure::notRelay();
        QTest::newRow("otpNotDelivered") << RelayError::otpNotDelivered()
                                         << V2Failure::server(0, body(QString(), u"Бот не смог прислать код в Telegram — войдите резервным кодом"_s));
    }

    void fromRelayError()
    {
        QFETCH(RelayError, error);
        QFETCH(V2Failure, expected);
        QCOMPARE(V2Failure(error), expected);
    }

    void texts_data()
    {
        QTest::addColumn<V2Failure>("failure");
        QTest::addColumn<QString>("text");
        QTest::newRow("offline") << V2Failure::offline(u"T"_s) << u"Нет связи с сервером: T"_s;
        QTest::newRow("offline, empty") << V2Failure::offline(QString()) << u"Нет связи с сервером: "_s;
        QTest::newRow("notFound") << V2Failure::notFound(body(u"not_found"_s)) << u"Не найдено на сервере"_s;
        QTest::newRow("notFound, message") << V2Failure::notFound(body(u"not_found"_s, u"проект не найден"_s)) << u"проект не найден"_s;
        // A message that is present but empty still replaces the standard text, so the result is
        // empty. Only an absent message brings up "Не найдено на сервере".
        QTest::newRow("notFound, empty message") << V2Failure::notFound(body(u"not_found"_s, QString())) << QString();
        QTest::newRow("conflict") << V2Failure::conflict(body(u"conflict"_s)) << u"Уже изменилось — обновите экран"_s;
        QTest::newRow("badRequest") << V2Failure::badRequest(body(u"x"_s)) << u"Сервер не принял запрос"_s;
        QTest::newRow("routeMissing") << V2Failure::routeMissing(u"GET /api/v2/payments"_s)
                                      << u"Сервер ещё не умеет этого — обновите сервер"_s;
        QTest::newRow("server 502") << V2Failure::server(502, body(QString())) << u"Сервер ответил 502"_s;
        // The status appears in the text only if the body has no message; with one, 502 is not
        // mentioned.
        QTest::newRow("server, message alone") << V2Failure::server(502, body(QString(), u"занят"_s)) << u"занят"_s;
        QTest::newRow("decoding") << V2Failure::decoding(u"a: missing"_s)
                                  << u"Сервер ответил в неожиданном виде — возможно, приложение старше сервера. a: missing"_s;
        // Ends without a full stop, while the text of OutboxQueued, checked in queuedErrorText(),
        // has one.
        QTest::newRow("queued") << V2Failure::queued(u"Ответ на решение"_s)
                                << u"Нет связи: «Ответ на решение» ждёт в очереди и уйдёт, как только сервер ответит"_s;
        QTest::newRow("signedOut") << V2Failure::signedOut() << u"Срок входа истёк или устройство отвязано — войдите снова"_s;
        QTest::newRow("notRelay") << V2Failure::notRelay()
                                  << u"По этому адресу открывается веб-страница, а не сервер ZUVEX AI. Введите адрес консоли — тот, что открываете в браузере."_s;
    }

    void texts()
    {
        QFETCH(V2Failure, failure);
        QFETCH(QString, text);
        QCOMPARE(failure.errorDescription(), text);
        // what() must give the same text as UTF-8, since code that catches a plain std::exception
        // sees nothing else.
        QCOMPARE(QString::fromUtf8(failure.what()), text);
    }

    void queuedErrorText()
    {
        QCOMPARE(OutboxQueued(u"Ответ на решение"_s).errorDescription(),
                 u"Нет связи: «Ответ на решение» ждёт в очереди и уйдёт, как только сервер ответит."_s);
    }

    void caseTestsAndCarriedBody()
    {
        const QList<V2Failure> bodiless = {V2Failure::routeMissing(u"GET /x"_s), V2Failure::offline(u"t"_s),
                                           V2Failure::decoding(u"t"_s), V2Failure::queued(u"l"_s),
                                           V2Failure::signedOut(), V2Failure::notRelay()};
        // Passing what() as the message names the failing kind, which a bare check inside a loop
        // would not.
        for (const V2Failure& f : bodiless)
            QVERIFY2(!f.apiError(), f.what());
        QCOMPARE(V2Failure::server(500, body(u"e"_s)).apiError()->error, u"e"_s);
        QCOMPARE(V2Failure(RelayError::notFound()).apiError()->error, u"not_found"_s);
        QVERIFY(!V2Failure::notRelay().isSignedOut());
        QVERIFY(V2Failure::signedOut().isSignedOut());
        QVERIFY(V2Failure::offline(u""_s).isOffline());
        QVERIFY(V2Failure::queued(u""_s).isQueued());
        QVERIFY(V2Failure::routeMissing(u""_s).isRouteMissing());
        // Both kinds can come from a 404, but only a missing route means that the server lacks the
        // function.
        QVERIFY(!V2Failure::notFound(body(u"not_found"_s)).isRouteMissing());
    }

    void equality()
    {
        // The two routes give the same text to the user, yet the failures differ: equality looks
        // at what is carried, not at what is displayed.
        QVERIFY(V2Failure::routeMissing(u"GET /api/v2/payments"_s) != V2Failure::routeMissing(u"GET /api/v2/access"_s));
        QCOMPARE(V2Failure::routeMissing(u"GET /api/v2/payments"_s).errorDescription(),
                 V2Failure::routeMissing(u"GET /api/v2/access"_s).errorDescription());
        QVERIFY(V2Failure::server(500, body(u"e"_s)) != V2Failure::server(502, body(u"e"_s)));
        // No message against an empty one: the same code, but not the same body.
        QVERIFY(V2Failure::notFound(body(u"e"_s)) != V2Failure::notFound(body(u"e"_s, QString())));
        QVERIFY(V2Failure::notFound(body(u"e"_s)) != V2Failure::conflict(body(u"e"_s)));
        QVERIFY(V2Failure::signedOut() != V2Failure::notRelay());
        QCOMPARE(V2Failure::signedOut(), V2Failure::signedOut());
    }

    // Exceptions are stored as exception_ptr so that unrelated types, even an int, fit in one
    // column.
    void fromAnyError_data()
    {
        QTest::addColumn<std::exception_ptr>("error");
        QTest::addColumn<V2Failure>("expected");
        const V2Failure conflict = V2Failure::conflict(body(u"plan_changed"_s, u"план изменился"_s));
        // A failure that is already a V2Failure passes through as it is, with its code and
        // message.
        QTest::newRow("a V2Failure unchanged") << std::make_exception_ptr(conflict) << conflict;
        QTest::newRow("queued write") << std::make_exception_ptr(OutboxQueued(u"Вопрос по фиче"_s))
                                      << V2Failure::queued(u"Вопрос по фиче"_s);
        QTest::newRow("API error body") << std::make_exception_ptr(body(u"not_found"_s, u"проект не найден"_s))
                                        << V2Failure::notFound(body(u"not_found"_s, u"проект не найден"_s));
        QTest::newRow("relay error") << std::make_exception_ptr(RelayError::unauthorized()) << V2Failure::signedOut();
        // prependMember() puts the member name in front, as happens while an error leaves nested
        // decoders. The expected text keeps that path, but the English reason comes out in
        // Russian.
        JsonDecodeError decoding(u"expected a number"_s);
        decoding.prependMember("seq");
        QTest::newRow("decoding") << std::make_exception_ptr(decoding) << V2Failure::decoding(u"seq: ожидалось число"_s);
        // Only decoding errors get the decoding kind. An encoding error takes the general route
        // and becomes offline with its own text.
        QTest::newRow("encoding is no decoding") << std::make_exception_ptr(JsonEncodeError(u"not finite"_s))
                                                 << V2Failure::offline(u"not finite"_s);
        QTest::newRow("anything else") << std::make_exception_ptr(std::runtime_error("boom")) << V2Failure::offline(u"boom"_s);
        // An int has no what(), so a fixed text takes its place.
        QTest::newRow("not even a std::exception") << std::make_exception_ptr(42) << V2Failure::offline(u"неизвестная ошибка"_s);
    }

    void fromAnyError()
    {
        QFETCH(std::exception_ptr, error);
        QFETCH(V2Failure, expected);
        QCOMPARE(V2Failure::from(error), expected);
    }

    // A non-2xx reply: status and body to a failure. The whole table runs over loopback in the
    // network tests; these rows are the ones HTTP cannot carry there (a 304 has no body) or that
    // pin one more script or code.
    void replyMapping_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<V2Failure>("expected");
        // A code may be in a script other than Latin as long as it is lower-case; this 404
        // therefore counts as an answer about a missing item.
        QTest::newRow("404 Greek lower-case code") << 404 << R"({"error":"λάθος"})"_ba << V2Failure::notFound(body(u"λάθος"_s));
        QTest::newRow("404 null message") << 404 << R"({"error":"not_found","message":null})"_ba << V2Failure::notFound(body(u"not_found"_s));
        // Upper-case text is not accepted as a code, so the same status now means that the route
        // itself is missing, and the failure names the request instead of the body.
        QTest::newRow("404 upper-case Cyrillic") << 404 << R"({"error":"НЕТ"})"_ba << V2Failure::routeMissing(u"GET /api/v2/capabilities"_s);
        QTest::newRow("500 relay's own code") << 500 << R"({"error":"invalid_password"})"_ba
                                              << V2Failure::server(500, body(u"invalid_password"_s));
        QTest::newRow("304 snake code") << 304 << R"({"error":"not_modified"})"_ba << V2Failure::server(304, body(u"not_modified"_s));
        // The digit disqualifies the text as a code. It moves into the message and the code stays
        // empty, unlike "not_modified" in the row above.
        QTest::newRow("418 code with a digit") << 418 << R"({"error":"session_is_remote2"})"_ba
                                               << V2Failure::server(418, body(QString(), u"session_is_remote2"_s));
    }

    void replyMapping()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(V2Failure, expected);
        // The query q=1 is there on purpose: the missing-route row expects "GET
        // /api/v2/capabilities", so the label is made of method and path alone.
        const V2Request request{u"GET"_s, u"/api/v2/capabilities"_s, {{u"q"_s, u"1"_s}}, std::nullopt, std::nullopt};
        QCOMPARE(V2Failure(status, reply, request), expected);
    }

    void safePaths_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("safe");
        QTest::newRow("plain") << u"/api/v2/features/f1/answer"_s << true;
        // An escaped slash is allowed, so an id that contains one can travel as a single segment.
        QTest::newRow("escaped slash") << u"/api/v2/mail/a%2Fb/x"_s << true;
        QTest::newRow("no leading slash") << u"api/v2/x"_s << false;
        QTest::newRow("other api") << u"/api/sessions/x"_s << false;
        QTest::newRow("absolute URL") << u"https://evil.example/api/v2/x"_s << false;
        QTest::newRow("host-relative") << u"//evil.example/api/v2/x"_s << false;
        QTest::newRow("dot dot") << u"/api/v2/../sessions/x"_s << false;
        QTest::newRow("dot") << u"/api/v2/./x"_s << false;
        // Escaped dots count as dots, in upper-case or lower-case hex; checking the raw text alone
        // would let this row through.
        QTest::newRow("escaped dot dot") << u"/api/v2/%2E%2E/x"_s << false;
        QTest::newRow("escaped dot, lower case") << u"/api/v2/%2e/x"_s << false;
        // Only a segment that is wholly `.` or `..` is refused; dots within a longer name are
        // ordinary characters.
        QTest::newRow("dots inside a name") << u"/api/v2/files/a..b"_s << true;
    }

    void safePaths()
    {
        QFETCH(QString, path);
        QFETCH(bool, safe);
        QCOMPARE(isSafeV2Path(path), safe);
    }
};

QTEST_GUILESS_MAIN(TestV2Failure)
#include "tst_v2_failure.moc"
