/*
 * Pins how a failed exchange with the server turns into a RelayError and what the user then reads.
 * A refusal goes through fromResponse with its HTTP status and body; a body that arrived but did
 * not decode goes through fromDecodingFailure with the codec's error and the raw bytes. Either way
 * the result carries a kind, a status and a text, from which readableMessage makes a Russian
 * sentence. The tables fix which rule wins when several apply, and a random run at the end feeds
 * both mappings with arbitrary bytes.
 */
#include "ZuvexCore/Relay/RelayError.h"
#include "ZuvexCore/Support/Json.h"
#include "ZuvexCore/Support/JsonReadable.h"

#include <QRandomGenerator>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace zuvex;

// Test columns hold their values through Qt's meta-type system, so the type is declared to it. The
// macro belongs outside any namespace, hence the full name.
Q_DECLARE_METATYPE(zuvex::RelayError)

class TestRelayError : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The rows also fix the order of the rules. A known code in the body comes before the general
    // meaning of 401 and 404, but a 403 is settled before session_is_remote is looked at. For
    // other statuses without a known code, the text is the body's message, else its code, else
    // empty.
    void fromResponse_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<RelayError>("expected");

        // The status alone would give unauthorized, which tells the user that the login has
        // expired. A wrong password needs its own words, so the code is looked up first.
        QTest::newRow("known code wins over 401") << 401 << "{\"error\":\"invalid_password\"}"_ba
                                                  << RelayError::server(401, u"Пароль не подошёл"_s);
        // For a known code the app's own text is used and the server's message, here x, is
        // dropped.
        QTest::newRow("invalid_code") << 400 << "{\"error\":\"invalid_code\",\"message\":\"x\"}"_ba
                                      << RelayError::server(400, u"Код не подошёл или уже использован"_s);
        QTest::newRow("too_many_attempts") << 429 << "{\"error\":\"too_many_attempts\"}"_ba
                                           << RelayError::server(429, u"Слишком много попыток — подождите минуту"_s);
        QTest::newRow("password_not_set") << 409 << "{\"error\":\"password_not_set\"}"_ba
                                          << RelayError::server(409, u"На сервере не задан пароль — войдите кодом привязки"_s);
        QTest::newRow("invalid_otp") << 401 << "{\"error\":\"invalid_otp\"}"_ba
                                     << RelayError::server(401, u"Код не подошёл — возьмите свежий"_s);
        QTest::newRow("setup_expired") << 410 << "{\"error\":\"setup_expired\"}"_ba
                                       << RelayError::server(410, u"Заготовка устарела — начните включение заново"_s);
        QTest::newRow("already_enabled") << 409 << "{\"error\":\"already_enabled\"}"_ba
                                         << RelayError::server(409, u"Второй фактор уже включён"_s);
        // Without this code a 404 would read as notFound; the code turns it into a server error
        // with a more exact text.
        QTest::newRow("request_not_pending") << 404 << "{\"error\":\"request_not_pending\"}"_ba
                                             << RelayError::server(404, u"Вопрос уже закрыт — агент получил ответ или пошёл дальше"_s);
        QTest::newRow("session_not_running") << 409 << "{\"error\":\"session_not_running\"}"_ba
                                             << RelayError::server(409, u"Разговор уже не работает — откройте его и напишите заново"_s);
        // A missing method is taken as totp.
        QTest::newRow("otp_required without method") << 401 << "{\"error\":\"otp_required\"}"_ba
                                                     << RelayError::otpRequired(u"totp"_s);
        QTest::newRow("otp_required with method") << 401 << "{\"error\":\"otp_required\",\"method\":\"telegram\"}"_ba
                                                  << RelayError::otpRequired(u"telegram"_s);
        // An empty method is still a string and is kept as it came. The totp default steps in only
        // when the member is missing or, as in the next row, is not a string.
        QTest::newRow("otp_required empty method") << 401 << "{\"error\":\"otp_required\",\"method\":\"\"}"_ba
                                                   << RelayError::otpRequired(QString());
        QTest::newRow("otp_required numeric method") << 401 << "{\"error\":\"otp_required\",\"method\":2}"_ba
                                                     << RelayError::otpRequired(u"totp"_s);
        QTest::newRow("otp_not_delivered") << 502 << "{\"error\":\"otp_not_delivered\"}"_ba
                                           << RelayError::otpNotDelivered();
        // The same body gives sessionIsRemote with 409 in the next row, so here it is the status
        // that decides.
        QTest::newRow("403 beats session_is_remote") << 403 << "{\"error\":\"session_is_remote\"}"_ba
                                                     << RelayError::unauthorized();
        QTest::newRow("409 session_is_remote") << 409 << "{\"error\":\"session_is_remote\"}"_ba
                                               << RelayError::sessionIsRemote();
        // Neither the unknown code nor the server's message reaches the user on a 404.
        QTest::newRow("404 ignores message") << 404 << "{\"error\":\"nope\",\"message\":\"пропало\"}"_ba
                                             << RelayError::notFound();
        QTest::newRow("401 unknown code") << 401 << "{\"error\":\"token_revoked\"}"_ba << RelayError::unauthorized();
        // A body that is not JSON leaves the text empty instead of showing raw server output;
        // readableMessage then falls back to the status number.
        QTest::newRow("500 plain text") << 500 << "Internal Server Error"_ba << RelayError::server(500, QString());
        QTest::newRow("empty body") << 503 << QByteArray() << RelayError::server(503, QString());
        QTest::newRow("422 message") << 422 << "{\"error\":\"bad_thing\",\"message\":\"Плохо\"}"_ba
                                     << RelayError::server(422, u"Плохо"_s);
        // With no message the code itself serves as the text, so the user at least sees something
        // to quote.
        QTest::newRow("422 code as message") << 422 << "{\"error\":\"bad_thing\"}"_ba
                                             << RelayError::server(422, u"bad_thing"_s);
        // Members are judged one by one: a code of the wrong type is skipped while the message
        // next to it is still used. The next row shows the reverse.
        QTest::newRow("numeric error is no code") << 400 << "{\"error\":7,\"message\":\"m\"}"_ba
                                                  << RelayError::server(400, u"m"_s);
        QTest::newRow("numeric message") << 400 << "{\"error\":\"x\",\"message\":7}"_ba
                                         << RelayError::server(400, u"x"_s);
        // Only an object at the top level is read, so a known code wrapped in an array has no
        // effect.
        QTest::newRow("array body") << 400 << "[{\"error\":\"invalid_password\"}]"_ba
                                    << RelayError::server(400, QString());
        QTest::newRow("string body") << 400 << "\"invalid_password\""_ba << RelayError::server(400, QString());
        // In another letter case the code is unknown, so it is shown as it came instead of being
        // replaced by the password text.
        QTest::newRow("codes are case-sensitive") << 400 << "{\"error\":\"Invalid_password\"}"_ba
                                                  << RelayError::server(400, u"Invalid_password"_s);
        // The code is complete, but the closing brace is missing. A body that does not parse as a
        // whole contributes nothing.
        QTest::newRow("truncated JSON") << 400 << "{\"error\":\"invalid_password\""_ba
                                        << RelayError::server(400, QString());
    }

    void fromResponse()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(RelayError, expected);
        const RelayError error = RelayError::fromResponse(status, body);
        // Kind, status and text are compared one at a time before the whole value, so a failing
        // row tells which of them differs. The kinds are cast to int to have their numbers
        // printed.
        QCOMPARE(int(error.kind()), int(expected.kind()));
        QCOMPARE(error.status(), expected.status());
        QCOMPARE(error.text(), expected.text());
        QVERIFY(error == expected);
    }

    void readableMessage_data()
    {
        QTest::addColumn<RelayError>("error");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("authFailure");
        QTest::newRow("server with message") << RelayError::server(400, u"Плохо"_s) << u"Плохо"_s << false;
        // Only a truly empty text gets the fallback with the status; two spaces count as a text
        // and are shown unchanged.
        QTest::newRow("server spaces kept") << RelayError::server(400, u"  "_s) << u"  "_s << false;
        QTest::newRow("server empty") << RelayError::server(500, QString()) << u"Сервер ответил 500"_s << false;
        QTest::newRow("transport") << RelayError::transport(u"сбой"_s) << u"Нет связи с сервером: сбой"_s << false;
        QTest::newRow("decoding") << RelayError::decoding(u"x: missing"_s)
                                  << u"Сервер ответил в неожиданном виде — возможно, приложение старше сервера. x: missing"_s << false;
        QTest::newRow("otpRequired") << RelayError::otpRequired(u"totp"_s) << u"Нужен код подтверждения"_s << false;
        // The one row of this table that counts as an authentication failure. Being asked for a
        // code (otpRequired) does not, since the login is still under way.
        QTest::newRow("unauthorized") << RelayError::unauthorized()
                                      << u"Срок входа истёк или устройство отвязано — войдите снова"_s << true;
        QTest::newRow("notFound") << RelayError::notFound() << u"Не найдено на сервере"_s << false;
        QTest::newRow("sessionIsRemote") << RelayError::sessionIsRemote()
                                         << u"Задача идёт в терминале на компьютере — она только на чтение"_s << false;
        QTest::newRow("notRelay") << RelayError::notRelay()
                                  << u"По этому адресу открывается веб-страница, а не сервер ZUVEX AI. Введите адрес консоли — тот, что открываете в браузере."_s << false;
        QTest::newRow("otpNotDelivered") << RelayError::otpNotDelivered()
                                         << u"Бот не смог прислать код в Telegram — войдите резервным кодом"_s << false;
    }

    void readableMessage()
    {
        QFETCH(RelayError, error);
        QFETCH(QString, text);
        QFETCH(bool, authFailure);
        QCOMPARE(error.readableMessage(), text);
        // what() returns the same sentence as UTF-8 bytes, so code that knows only the standard
        // exception interface reports the same words.
        QCOMPARE(QString::fromUtf8(error.what()), text);
        QCOMPARE(error.isAuthFailure(), authFailure);
    }

    void equality()
    {
        QVERIFY(!(RelayError::server(401, u"m"_s) == RelayError::server(403, u"m"_s)));
        QVERIFY(!(RelayError::server(401, u"m"_s) == RelayError::server(401, u"n"_s)));
        QVERIFY(RelayError::notRelay() == RelayError::notRelay());
        // The texts are equal and only the kind differs, so equality must look at the kind too.
        QVERIFY(!(RelayError::transport(u"a"_s) == RelayError::decoding(u"a"_s)));
    }

    // A body whose first visible character is < is taken for a web page, which means the address
    // leads to something other than the relay. Only the first 64 bytes are looked at.
    void fromDecodingFailure_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("webPage");
        QTest::newRow("html after blank lines") << "  \n\r\n<!doctype html><html>"_ba << true;
        QTest::newRow("html at once") << "<html>"_ba << true;
        QTest::newRow("wrong JSON shape") << "{\"a\":1}"_ba << false;
        QTest::newRow("empty") << QByteArray() << false;
        // The spaces use up all 64 bytes, so the tag that follows lies outside the part looked at.
        QTest::newRow("tag after the 64th byte") << QByteArray(64, ' ') + "<html>" << false;
        // The 64th byte cuts a two-byte character.
        QTest::newRow("cut character") << QByteArray(63, 'a') + "жж" << false;
        // Half a character is not blank space, so the tag is no longer the first thing in the
        // body.
        QTest::newRow("cut character before tag") << "\xd0"_ba + "<html>" << false;
        QTest::newRow("invalid UTF-8") << "\xff\xfe<html>"_ba << false;
    }

    void fromDecodingFailure()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, webPage);
        // The failure is built by hand with the path items. For a web page its wording is dropped;
        // otherwise the path is kept and the reason is put into Russian.
        JsonDecodeError failure(u"expected an object"_s);
        failure.prependMember("items");
        const RelayError error = RelayError::fromDecodingFailure(failure, body);
        if (webPage) {
            QVERIFY(error == RelayError::notRelay());
        } else {
            QVERIFY(error == RelayError::decoding(u"items: ожидался объект"_s));
            QVERIFY(error.readableMessage().startsWith(u"Сервер ответил в неожиданном виде"_s));
        }
    }

    // What the user reads of a body that does not decode: Russian words, and a body cut short on its
    // way told as a failure of the connection rather than of the versions.
    void undecodableBodies_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("detail"); // the start of the readable message
        const int transport = int(RelayError::Case::transport), decoding = int(RelayError::Case::decoding);
        const QString cut = u"Нет связи с сервером: ответ сервера пришёл не целиком"_s;
        QTest::newRow("cut in an array") << "{\"events\":[{\"seq\":1},{\"se"_ba << transport << cut;
        QTest::newRow("cut in a string") << "{\"name\":\"Зуве"_ba << transport << cut;
        // The blanks after the colon change nothing: the body still ends where a value is due.
        QTest::newRow("cut after a key") << "{\"a\":  \n"_ba << transport << cut;
        // The number may be complete, but the array is still open, so this counts as cut short.
        QTest::newRow("cut in a number") << "[1,2"_ba << transport << cut;
        // This body never closes its brace either, but a wrong character comes before the end, so
        // it is called malformed and not cut short.
        QTest::newRow("no key where a key goes") << "{oops"_ba << decoding << u"Сервер ответил в неожиданном виде"_s;
        // A body of nothing but blanks is not counted as a cut one, although it also ends before
        // any value.
        QTest::newRow("empty body") << " \r\n"_ba << decoding << u"Сервер ответил в неожиданном виде"_s;
        QTest::newRow("wrong value inside") << "{\"a\":?,\"b\":1}"_ba << decoding
                                            << u"Сервер ответил в неожиданном виде — возможно, приложение старше "
                                               u"сервера. не JSON: "_s;
        QTest::newRow("more after the value") << "{\"a\":1} {\"b\":2}"_ba << decoding
                                              << u"Сервер ответил в неожиданном виде"_s;
    }
    void undecodableBodies()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, kind);
        QFETCH(QString, detail);
        // The error comes from the real parser, so the test covers the reasons it actually gives.
        // Should the body parse after all, QFAIL ends the row as failed.
        try {
            json::parse(body);
            QFAIL("the body parsed");
        } catch (const JsonDecodeError& e) {
            const RelayError error = RelayError::fromDecodingFailure(e, body);
            QCOMPARE(int(error.kind()), kind);
            QVERIFY2(error.readableMessage().startsWith(detail), qPrintable(error.readableMessage()));
            // The parser's position is of no use to the user and must not leak into the Russian
            // sentence.
            QVERIFY2(!error.readableMessage().contains(u"at offset"_s), qPrintable(error.readableMessage()));
        }
    }

    void decodingReasonsInRussian_data()
    {
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("readable");
        QTest::newRow("string") << u"expected a string"_s << u"events[3].seq: ожидалась строка"_s;
        QTest::newRow("number") << u"expected a number"_s << u"events[3].seq: ожидалось число"_s;
        QTest::newRow("bool") << u"expected a bool"_s << u"events[3].seq: ожидалось логическое значение"_s;
        QTest::newRow("object") << u"expected an object"_s << u"events[3].seq: ожидался объект"_s;
        QTest::newRow("array") << u"expected an array"_s << u"events[3].seq: ожидался список"_s;
        QTest::newRow("range") << u"integer out of range"_s << u"events[3].seq: целое число вне допустимых пределов"_s;
        QTest::newRow("missing") << u"missing"_s << u"events[3].seq: нет значения"_s;
        // The offending value is carried over in its quotes; only the words around it are
        // translated.
        QTest::newRow("enum") << u"unknown value \"late\""_s << u"events[3].seq: неизвестное значение \"late\""_s;
    }
    void decodingReasonsInRussian()
    {
        QFETCH(QString, reason);
        QFETCH(QString, readable);
        JsonDecodeError failure(reason);
        // The path grows from the inside out, the way an error passes up through nested decoders:
        // seq, then [3].seq, then events[3].seq. Another order of calls gives another path.
        failure.prependMember("seq");
        failure.prependIndex(3);
        failure.prependMember("events");
        QCOMPARE(json::readableText(failure), readable);
        QCOMPARE(failure.text(), u"events[3].seq: "_s + reason); // the log keeps the codec's words
    }

    // Random bodies and statuses: every one maps to some case without throwing.
    void mappingsTakeAnyBytes()
    {
        // The fixed seed repeats the same bodies on every run, so a failure can be reproduced.
        QRandomGenerator random(20261219);
        // JSON fragments and known member names let some bodies come close to valid JSON, which
        // random bytes alone would hardly ever do. The number 1e999 is beyond the range of a
        // double.
        const QByteArray pieces[] = {"{", "}", "[", "]", "\"error\"", ":", "\"otp_required\"", "\"method\"",
                                     ",", "null", "1e999", "\"", "\\", "\xd0", "<", " ", "\"message\""};
        for (int round = 0; round < 3000; ++round) {
            QByteArray body;
            // The upper bound is excluded, so a body has 0 to 39 parts and may be empty.
            const int length = random.bounded(40);
            for (int i = 0; i < length; ++i) {
                if (random.bounded(2))
                    body.append(pieces[random.bounded(int(std::size(pieces)))]);
                else
                    body.append(char(random.bounded(256)));
            }
            // Gives 100 to 599, since the upper bound is excluded.
            const int status = random.bounded(100, 600);
            const RelayError refusal = RelayError::fromResponse(status, body);
            // Even with an empty text there must be something to show the user.
            QVERIFY(!refusal.readableMessage().isEmpty());
            const RelayError undecodable = RelayError::fromDecodingFailure(u"x"_s, body);
            // The reason x does not say that the body was cut short, so transport is not an
            // allowed outcome here.
            QVERIFY(undecodable.kind() == RelayError::Case::notRelay || undecodable.kind() == RelayError::Case::decoding);
        }
    }
};

QTEST_GUILESS_MAIN(TestRelayError)
#include "tst_relay_error.moc"
