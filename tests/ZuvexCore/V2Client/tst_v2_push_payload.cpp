/*
 * Checks how a notification's data becomes a payload and how a button press or typed text becomes
 * the request that answers it. The helper userInfo() wraps JSON the way a notification carries it,
 * fromUserInfo() reads it or yields nothing, and answerRequest() fills the payload's reply
 * template. That last step has three outcomes: a request, no answer, or a thrown V2Failure for a
 * path that must not be used. Nothing is sent, and the tests share no state, so their order does
 * not matter.
 */
#include "ZuvexCore/V2/Client/V2Failure.h"
#include "ZuvexCore/V2/Client/ZuvexiPushPayload.h"

#include "support/TestSupport.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace zuvex;

namespace {

// JSON that does not parse turns into a null value under "zuvexi" without any error, so a typo in
// a test's text looks like a payload that does not read.
QVariantMap userInfo(const QByteArray& payloadJson)
{
    return QVariantMap{{u"zuvexi"_s, QJsonDocument::fromJson(payloadJson).toVariant()}, {u"aps"_s, QVariantMap{}}};
}

// A permission payload with two options, whose template posts to the chat's answer route.
ZuvexiPushPayload answerable(const QByteArray& replyJson)
{
    // The reply is pasted in as raw text and must be valid JSON by itself. The two actions give
    // the valid option indexes 0 and 1.
    const QByteArray payload = R"({"kind":"permission","actions":["Разрешить","Запретить"],"reply":)" + replyJson + "}";
    const auto read = ZuvexiPushPayload::fromUserInfo(userInfo(payload));
    // QVERIFY cannot be used here, as it returns without a value. A sample that does not read is a
    // mistake in the test itself, so the program stops.
    if (!read)
        qFatal("the sample payload does not read");
    return *read;
}

// It has no "values" list, so an option is sent by its title from the actions.
const QByteArray withOption = R"({"path":"/api/v2/features/f1/answer","body":{"requestId":"r1"},"optionField":"choice","textField":"text"})";

} // namespace

class TestV2PushPayload : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void reading_data()
    {
        QTest::addColumn<QVariantMap>("info");
        QTest::addColumn<bool>("reads");
        QTest::newRow("kind only") << userInfo(R"({"kind":"review"})") << true;
        QTest::newRow("no entry") << QVariantMap{{u"aps"_s, 1}} << false;
        QTest::newRow("not an object") << QVariantMap{{u"zuvexi"_s, u"text"_s}} << false;
        // The entry is a map as expected, but it holds a date object. The payload is refused; the
        // date is not quietly turned into text.
        QTest::newRow("a value JSON cannot hold") << QVariantMap{{u"zuvexi"_s, QVariantMap{{u"kind"_s, QDate(2026, 1, 1)}}}} << false;
        // A half-filled reply makes the whole payload unreadable; it does not come back as a
        // payload without a reply.
        QTest::newRow("reply without body") << userInfo(R"({"kind":"answer","reply":{"path":"/api/v2/x"}})") << false;
        QTest::newRow("actions of the wrong type") << userInfo(R"({"kind":"answer","actions":"yes"})") << false;
        // Types are taken strictly: the text "true" does not pass for a boolean.
        QTest::newRow("textReply of the wrong type") << userInfo(R"({"textReply":"true"})") << false;
        QTest::newRow("an array at the top") << userInfo(R"([{"kind":"review"}])") << false;
        // Extra keys must not stop the reading, so a sender may add new ones without breaking this
        // reader.
        QTest::newRow("unknown keys ignored") << userInfo(R"({"kind":"review","extra":[1,2]})") << true;
    }

    void reading()
    {
        QFETCH(QVariantMap, info);
        QFETCH(bool, reads);
        QCOMPARE(ZuvexiPushPayload::fromUserInfo(info).has_value(), reads);
    }

    void defaultsOfMissingKeys()
    {
        const auto payload = ZuvexiPushPayload::fromUserInfo(userInfo(R"({"kind":"review"})"));
        QVERIFY(payload);
        QCOMPARE(payload->kind, V2::NotifyKind::review);
        QVERIFY(!payload->key && !payload->link && !payload->projectId && !payload->reply);
        QVERIFY(payload->actions.isEmpty());
        QVERIFY(!payload->textReply);
        // A kind this reader does not know and a missing kind lead to the same value. Neither
        // makes the payload unreadable, so the rest of it stays usable.
        QCOMPARE(ZuvexiPushPayload::fromUserInfo(userInfo(R"({"kind":"someday"})"))->kind, V2::NotifyKind::unknown);
        QCOMPARE(ZuvexiPushPayload::fromUserInfo(userInfo(R"({})"))->kind, V2::NotifyKind::unknown);
        const auto full = ZuvexiPushPayload::fromUserInfo(userInfo(
            R"({"kind":"answer","key":"k1","link":{"screen":"feature","featureId":"f1"},"projectId":"p1","textReply":true})"));
        QVERIFY(full);
        // The link is a nested object; its fields have to arrive, not just the fact that it is
        // there.
        QCOMPARE(full->link->featureId, u"f1"_s);
        QCOMPARE(full->projectId, u"p1"_s);
        QVERIFY(full->textReply);
        // Written back with the same keys: the absent ones left out, actions and textReply always.
        QCOMPARE(test::parseJson(json::encodeBytes(*payload)),
                 QJsonValue(QJsonObject{{u"kind"_s, u"review"_s}, {u"actions"_s, QJsonArray{}}, {u"textReply"_s, false}}));
    }

    void optionIndex_data()
    {
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<std::optional<qint64>>("index");
        QTest::newRow("first") << u"ZUVEXI_OPTION_0"_s << std::optional<qint64>(0);
        // A leading plus is accepted as part of the number, so this gives 12.
        QTest::newRow("plus sign") << u"ZUVEXI_OPTION_+12"_s << std::optional<qint64>(12);
        // The parser lets negative numbers through. Whether an index fits the options is decided
        // later, in answerRequest(), where -1 gives no answer.
        QTest::newRow("negative") << u"ZUVEXI_OPTION_-1"_s << std::optional<qint64>(-1);
        QTest::newRow("nothing after") << u"ZUVEXI_OPTION_"_s << std::optional<qint64>();
        QTest::newRow("letters") << u"ZUVEXI_OPTION_two"_s << std::optional<qint64>();
        // Blanks are not skipped, although many number parsers do so.
        QTest::newRow("a blank") << u"ZUVEXI_OPTION_ 1"_s << std::optional<qint64>();
        QTest::newRow("sign alone") << u"ZUVEXI_OPTION_-"_s << std::optional<qint64>();
        // This is 2 to the power of 63, one more than a qint64 can hold. It must give nothing
        // rather than wrap round to a negative index.
        QTest::newRow("overflow") << u"ZUVEXI_OPTION_9223372036854775808"_s << std::optional<qint64>();
        QTest::newRow("other prefix") << u"ZUVEXI_REPLY"_s << std::optional<qint64>();
    }

    void optionIndex()
    {
        QFETCH(QString, identifier);
        QFETCH(std::optional<qint64>, index);
        QCOMPARE(ZuvexiPushPayload::optionIndex(identifier), index);
    }

    void answers_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("action");
        QTest::addColumn<std::optional<QString>>("text");
        QTest::addColumn<QByteArray>("body"); // empty: no answer
        // Stands for an action that came without typed text, which is not the same as an empty
        // text.
        const std::optional<QString> noText;
        // Index 1 picks the second action. The field named by optionField is added to the
        // template's own requestId.
        QTest::newRow("second option, by title") << withOption << u"ZUVEXI_OPTION_1"_s << noText
                                                 << R"({"choice":"Запретить","requestId":"r1"})"_ba;
        // Where "values" has an entry at the index, that entry is sent instead of the button's
        // title.
        QTest::newRow("option value from values")
            << R"({"path":"/api/v2/x","body":{"requestId":"r1"},"optionField":"choice","values":["allow","deny"]})"_ba
            << u"ZUVEXI_OPTION_1"_s << noText << R"({"choice":"deny","requestId":"r1"})"_ba;
        // "values" has one entry, so index 1 lies beyond it and the title at index 1 is used
        // instead.
        QTest::newRow("outside values, inside actions")
            << R"({"path":"/api/v2/x","body":{},"optionField":"choice","values":["allow"]})"_ba << u"ZUVEXI_OPTION_1"_s << noText
            << R"({"choice":"Запретить"})"_ba;
        // With two actions and no values, index 2 fits neither list, and no request is made.
        QTest::newRow("outside both") << withOption << u"ZUVEXI_OPTION_2"_s << noText << QByteArray();
        QTest::newRow("negative option") << withOption << u"ZUVEXI_OPTION_-1"_s << noText << QByteArray();
        QTest::newRow("option without optionField") << R"({"path":"/api/v2/x","body":{}})"_ba << u"ZUVEXI_OPTION_0"_s << noText
                                                    << QByteArray();
        // The chosen option overwrites what the template had under "choice", while "text" keeps
        // its old value because no text was typed.
        QTest::newRow("template value replaced")
            << R"({"path":"/api/v2/x","body":{"choice":"old","text":"old"},"optionField":"choice","textField":"text"})"_ba
            << u"ZUVEXI_OPTION_0"_s << noText << R"({"choice":"Разрешить","text":"old"})"_ba;
        // Blanks and line breaks at both ends are cut before the text goes into the body.
        QTest::newRow("typed reply, trimmed") << withOption << u"ZUVEXI_REPLY"_s << std::optional<QString>(u"  да\n "_s)
                                              << R"({"requestId":"r1","text":"да"})"_ba;
        // After trimming nothing is left, and an empty reply is not sent.
        QTest::newRow("typed reply of blanks") << withOption << u"ZUVEXI_REPLY"_s << std::optional<QString>(u" \n\t"_s) << QByteArray();
        QTest::newRow("typed reply without text") << withOption << u"ZUVEXI_REPLY"_s << noText << QByteArray();
        // The template names no field for text, so there is no place to put the reply, even though
        // the text itself is good.
        QTest::newRow("typed reply without textField") << R"({"path":"/api/v2/x","body":{},"optionField":"c"})"_ba
                                                       << u"ZUVEXI_REPLY"_s << std::optional<QString>(u"да"_s) << QByteArray();
        // This is what the system reports when the notification itself is tapped. It is no choice
        // among the options and must not answer anything.
        QTest::newRow("some other action") << withOption << u"com.apple.UNNotificationDefaultActionIdentifier"_s << noText
                                           << QByteArray();
    }

    void answers()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, action);
        QFETCH(std::optional<QString>, text);
        QFETCH(QByteArray, body);
        const ZuvexiPushPayload payload = answerable(reply);
        const std::optional<V2Request> request = payload.answerRequest(action, text);
        // An empty column stands for "no answer". That cannot clash with a real body, which is at
        // least a pair of braces.
        QCOMPARE(request.has_value(), !body.isEmpty());
        if (!request)
            return;
        QCOMPARE(request->method, u"POST"_s);
        // The template's path goes into the request unchanged.
        QCOMPARE(request->path, payload.reply->path);
        QVERIFY(request->query.isEmpty());
        QVERIFY(!request->contentType);
        // The comparison is by bytes, so the rows must list their keys in alphabetical order:
        // "choice" before "requestId" before "text".
        QCOMPARE(*request->body, body); // compact, keys sorted
    }

    void noReplyTemplateAnswersNothing()
    {
        // The payload offers an action but has no reply template. Both ways of answering, by
        // option and by text, must then come to nothing.
        const auto payload = ZuvexiPushPayload::fromUserInfo(userInfo(R"({"kind":"answer","actions":["a"]})"));
        QVERIFY(!payload->answerRequest(u"ZUVEXI_OPTION_0"_s, std::nullopt));
        QVERIFY(!payload->answerRequest(u"ZUVEXI_REPLY"_s, u"x"_s));
    }

    // The answer's path comes from outside: it goes out only as a plain /api/v2/ path.
    void answerPathFromOutside_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("sent");
        // The escaped slash must stay as it is; decoded, it would turn one segment into two.
        QTest::newRow("V2 path, escapes kept") << u"/api/v2/sessions/a%2Fb/answer"_s << true;
        QTest::newRow("absolute URL") << u"https://evil.example/api/v2/x"_s << false;
        // Two slashes at the start make the next part a host name, so the request would leave the
        // console although the text starts with a slash.
        QTest::newRow("host-relative") << u"//evil.example/api/v2/x"_s << false;
        QTest::newRow("other API") << u"/api/sessions/s1/answer"_s << false;
        QTest::newRow("relative") << u"api/v2/x"_s << false;
        QTest::newRow("climbing") << u"/api/v2/../sessions/s1/answer"_s << false;
        // The escapes stand for two dots, here in mixed case. Looking for literal dots alone would
        // miss them.
        QTest::newRow("escaped climbing") << u"/api/v2/%2e%2E/sessions/s1/answer"_s << false;
        QTest::newRow("dot segment") << u"/api/v2/./x"_s << false;
    }

    void answerPathFromOutside()
    {
        QFETCH(QString, path);
        QFETCH(bool, sent);
        // QJsonDocument writes arrays and objects but no bare string, so the path goes into an
        // array of one and the brackets are cut off again. What remains is the path in quotes,
        // properly escaped.
        const ZuvexiPushPayload payload =
            answerable(R"({"path":)" + QJsonDocument(QJsonArray{path}).toJson(QJsonDocument::Compact).mid(1).chopped(1)
                       + R"(,"body":{},"optionField":"c"})");
        std::optional<V2Request> request;
        std::optional<V2Failure> refused;
        // A refused path is thrown, while an action that answers nothing returns an empty
        // optional. The caller can thus tell a bad template from a press that needs no request.
        try {
            request = payload.answerRequest(u"ZUVEXI_OPTION_0"_s, std::nullopt);
        } catch (const V2Failure& failure) {
            refused = failure;
        }
        // Exactly one of the two must be set: a request for a good path, a failure for any other.
        QCOMPARE(request.has_value(), sent);
        QCOMPARE(refused.has_value(), !sent);
        if (sent)
            QCOMPARE(request->path, path);
        else
            QCOMPARE(*refused, refusedPathFailure());
    }

    void replyButtonTitle()
    {
        ZuvexiPushPayload payload;
        // Setting the kind is enough to choose the title; the remaining fields keep their
        // defaults. An unknown kind gets a general wording instead of an empty title.
        payload.kind = V2::NotifyKind::permission;
        QCOMPARE(payload.replyButtonTitle(), u"Ответ на разрешение"_s);
        payload.kind = V2::NotifyKind::unknown;
        QCOMPARE(payload.replyButtonTitle(), u"Ответ агенту"_s);
    }

    void identifiers()
    {
        // The lists are compared in order, so moving an entry fails here as well as renaming one.
        QCOMPARE(ZuvexiPushPayload::categoryIdentifiers,
                 (QList<QString>{u"ZUVEXI_ANSWER"_s, u"ZUVEXI_PERMISSION"_s, u"ZUVEXI_REVIEW"_s, u"ZUVEXI_OVERSPEND"_s}));
        QCOMPARE(ZuvexiPushPayload::optionActionPrefix, u"ZUVEXI_OPTION_"_s);
        QCOMPARE(ZuvexiPushPayload::replyActionIdentifier, u"ZUVEXI_REPLY"_s);
    }

    void equalityAndHashing()
    {
        const ZuvexiPushPayload a = answerable(withOption);
        ZuvexiPushPayload b = a;
        QVERIFY(a == b);
        // Equal payloads must hash alike under the same seed, or a lookup in a QSet or QHash would
        // miss them.
        QCOMPARE(qHash(a, 7), qHash(b, 7));
        b.actions.append(u"ещё"_s);
        QVERIFY(!(a == b));
        // b goes back to a before each change, so every comparison below tests one field alone.
        b = a;
        b.reply->optionField.reset();
        QVERIFY(!(a == b));
        b = a;
        // A link that is present but has nothing filled in still differs from no link.
        b.link = V2::ScreenLink{};
        QVERIFY(!(a == b));
        // Here b differs from a in the link alone, so two distinct values show that the hash takes
        // the link into account.
        QSet<size_t> hashes{qHash(a, 0), qHash(b, 0)};
        QCOMPARE(hashes.size(), 2);
    }
};

// Makes a main() with a QCoreApplication. The include after it brings in the moc output, which a
// Q_OBJECT class defined in a .cpp file needs.
QTEST_GUILESS_MAIN(TestV2PushPayload)
#include "tst_v2_push_payload.moc"
