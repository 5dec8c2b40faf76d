/*
 * Checks V2::APIError from three sides: its JSON coding through the shared table helpers, the text
 * it reports as an exception, and its equality and hash. Each `_data` slot fills a table, and Qt
 * Test then runs the slot of the same name once per row; the remaining slots build their values in
 * place. An absent message and an empty one count as different values in all three.
 */
#include "ZuvexCore/V2/Models/APIError.h"

#include "V2ModelCheck.h"

#include <QSet>

using namespace Qt::StringLiterals;
using namespace zuvex;
using namespace zuvex::test;

class TestV2APIError : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void coding_data()
    {
        addCodingColumns();
        const QString e = u"APIError"_s;
        codes("code only", e, R"({"error": "not_found"})");
        codes("code and message", e, R"({"error": "conflict", "message": "план изменился"})");
        codes("null message is no message", e, R"({"error": "not_found", "message": null})", R"({"error": "not_found"})");
        // `status` is dropped on decoding while both empty strings survive, so the expected text
        // can't be left to default to the input.
        codes("empty code and extra keys", e, R"({"error": "", "message": "", "status": 500})",
              R"({"error": "", "message": ""})");
        fails("message without code", e, R"({"message": "нет"})", u"error: missing"_s);
        // A null `error` is a wrong type, not a missing key; the null `message` above is read as
        // absent.
        fails("code null", e, R"({"error": null})", u"error: expected a string"_s);
        fails("code as number", e, R"({"error": 404})", u"error: expected a string"_s);
        fails("message as object", e, R"({"error": "x", "message": {}})", u"message: expected a string"_s);
        // A failure at the root has no member path, so its text carries no prefix.
        fails("not an object", e, R"("not_found")", u"expected an object"_s);
    }
    void coding()
    {
        // Keys must match the `type` column exactly: an unlisted name yields a null coder and
        // fails the row.
        static const QHash<QString, Coder> coders = {{u"APIError"_s, &decodeAndEncode<V2::APIError>}};
        checkCoding(coders);
    }

    void describesItself_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<std::optional<QString>>("message");
        QTest::addColumn<QString>("description");
        QTest::newRow("code only") << u"not_found"_s << std::optional<QString>() << u"not_found"_s;
        QTest::newRow("message wins") << u"not_found"_s << std::optional(u"ящик не найден"_s) << u"ящик не найден"_s;
        // The QString is null but the optional holds it, so the description stays empty and does
        // not fall back to "conflict".
        QTest::newRow("empty message wins") << u"conflict"_s << std::optional(QString()) << QString();
        QTest::newRow("empty code with message") << QString() << std::optional(u"сервер занят"_s) << u"сервер занят"_s;
        QTest::newRow("empty code, no message") << QString() << std::optional<QString>() << QString();
    }
    void describesItself()
    {
        QFETCH(QString, code);
        QFETCH(std::optional<QString>, message);
        QFETCH(QString, description);
        const V2::APIError error(code, message);
        QCOMPARE(error.errorDescription(), description);
        QCOMPARE(QString::fromUtf8(error.what()), description);
    }

    void isThrownAndCaughtAsAnError()
    {
        try {
            throw V2::APIError(u"no_fixtures"_s, u"в пакете нет fixtures-v2.json"_s);
        } catch (const std::exception& e) {
            // Catching by reference keeps the thrown object whole, which lets the cast get back to
            // `error`.
            const auto* api = dynamic_cast<const V2::APIError*>(&e);
            QVERIFY(api);
            QCOMPARE(api->error, u"no_fixtures"_s);
            QCOMPARE(QString::fromUtf8(e.what()), u"в пакете нет fixtures-v2.json"_s);
            return;
        }
        QFAIL("not caught");
    }

    void comparesCodeAndMessage()
    {
        const V2::APIError bare(u"not_found"_s);
        const V2::APIError empty(u"not_found"_s, QString());
        QVERIFY(bare != empty);
        QCOMPARE(json::encode(bare), parseJson(R"({"error": "not_found"})"));
        QVERIFY(V2::APIError(u"conflict"_s) != bare);
        const V2::APIError decoded = json::decode<V2::APIError>(parseJson(R"({"error": "not_found"})"));
        (void)decoded.what(); // the text cache takes no part in equality or hashing
        QCOMPARE(decoded, bare);
        QCOMPARE(qHash(decoded, 0), qHash(bare, 0));
        // `decoded` equals `bare` and collapses into it, while `empty` stays apart: three values
        // in, two left.
        QCOMPARE((QSet<V2::APIError>{bare, empty, decoded}).size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestV2APIError)
#include "tst_v2_api_error.moc"
