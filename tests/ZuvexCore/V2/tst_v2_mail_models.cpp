/*
 * Checks the mail models of V2: accounts, folders, messages, message pages, and the bodies of mail
 * requests and answers. The JSON texts at the top feed the coding rows, which cover optional and
 * required keys, enum words and error paths. The later tests decode the same texts to look at
 * field values, build request bodies from their fields, and check what updated() changes and what
 * it leaves alone.
 */
#include "ZuvexCore/V2/Models/MailAccount.h"
#include "ZuvexCore/V2/Models/MailAccountOrderRequest.h"
#include "ZuvexCore/V2/Models/MailActionResponse.h"
#include "ZuvexCore/V2/Models/MailAssignRequest.h"
#include "ZuvexCore/V2/Models/MailFlagsRequest.h"
#include "ZuvexCore/V2/Models/MailFolder.h"
#include "ZuvexCore/V2/Models/MailMessageList.h"
#include "ZuvexCore/V2/Models/MailMoveRequest.h"
#include "ZuvexCore/V2/Models/MailReplyRequest.h"
#include "ZuvexCore/V2/Models/MailReplyResponse.h"

#include "V2ModelCheck.h"

using namespace Qt::StringLiterals;
using namespace zuvex;
using namespace zuvex::test;
using namespace zuvex::V2;

namespace {

// The \/ sequences are JSON's optional escape for a slash; the raw string keeps the backslash, and
// the decoded URL has plain slashes.
const QByteArray account = R"({"id": "a-1", "address": "irina@example.org", "initial": "И", "unread": 12,
  "unreadOverflow": false, "order": 0, "title": "Личная", "avatarUrl": "https:\/\/example.org\/a.png",
  "error": "пароль устарел"})";

const QByteArray folder = R"({"id": "f-9", "role": "newsletters", "title": "Рассылки", "unread": 3,
  "parentId": "f-1", "depth": 1})";

// A message as one read fills it: with recipient, body and files.
const QByteArray message = R"({
  "id": "m-1", "accountId": "a-1", "from": {"name": "Пётр", "initial": "П", "address": "petr@example.org"},
  "subject": "Счёт", "threadCount": 2, "receivedAt": "2026-03-14T09:30:00+03:00", "snippet": "Добрый день",
  "attachments": {"count": 1, "summary": "счёт.pdf"}, "projectId": "p-shop", "important": true,
  "thread": [{"from": "Ирина", "date": "вчера", "snippet": "Пришлите счёт"}],
  "folderId": "INBOX", "unread": false, "to": "irina@example.org",
  "body": {"text": "Добрый день", "html": "<p>Добрый день<\/p>"},
  "files": [{"index": 0, "name": "счёт.pdf", "contentType": "application/pdf", "size": 5000000000,
             "dangerous": false}]
})";

// A message as a list carries it.
const QByteArray listed = R"({"id": "m-2", "accountId": "a-2", "from": {"name": "Банк", "initial": "Б"},
  "subject": "Выписка", "threadCount": 1, "receivedAt": "2026-03-13T08:00:00Z", "snippet": "",
  "important": false, "thread": []})";

// The full message sits at index 0 and the brief one at index 1; the rows and the field tests
// below rely on that order. The page belongs to "all", so its messages come from two accounts.
QByteArray messageList()
{
    return R"({"accountId": "all", "folderId": "INBOX", "messages": [)" + message + ", " + listed
        + R"(], "otherCount": 0, "total": 120, "nextOffset": 50})";
}

} // namespace

class TestV2MailModels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rawValuesInOrder_data()
    {
        addRawValueColumns();
        // The words stand in the order rawValues() must return them, separated by spaces. A new
        // role has to be added here at its matching position.
        QTest::newRow("folder role") << rawValues<MailFolderRole>() << u"inbox sent drafts newsletters spam trash other unknown"_s;
    }
    void rawValuesInOrder() { checkRawValues(); }

    void coding_data()
    {
        addCodingColumns();
        const QString acc = u"MailAccount"_s;
        codes("account", acc, account);
        // The expected text is spelled out, so it is plain that the three absent keys must stay
        // out of the output and not come back as null.
        codes("account without its optionals", acc,
              without(without(without(account, u"title"_s), u"avatarUrl"_s), u"error"_s),
              R"({"id": "a-1", "address": "irina@example.org", "initial": "И", "unread": 12,
                  "unreadOverflow": false, "order": 0})");
        fails("unread as text", acc, withValue(account, u"unread"_s, u"12"_s), u"unread: expected a number"_s);
        // An order of 0 is valid, so a missing order has to be reported and cannot quietly become
        // 0.
        fails("account without order", acc, without(account, u"order"_s), u"order: missing"_s);

        const QString fol = u"MailFolder"_s;
        codes("folder", fol, folder);
        // Unread, parentId and depth are all left out, and none of them may appear when the folder
        // is written.
        codes("top folder", fol, R"({"id": "INBOX", "role": "inbox", "title": "Входящие"})");
        // A plausible role that is not in the list is still accepted and written as unknown. The
        // next row shows that letter case counts too: INBOX is not inbox.
        codes("role archive", fol, withValue(folder, u"role"_s, u"archive"_s),
              withValue(folder, u"role"_s, u"unknown"_s));
        codes("role in capitals", fol, withValue(folder, u"role"_s, u"INBOX"_s),
              withValue(folder, u"role"_s, u"unknown"_s));
        fails("role as number", fol, withValue(folder, u"role"_s, 1), u"role: expected a string"_s);
        // A fraction is refused, not rounded: 1.5 becomes neither 1 nor 2.
        fails("depth with a fraction", fol, withValue(folder, u"depth"_s, 1.5), u"depth: expected an integer"_s);

        const QString msg = u"MailMessage"_s;
        codes("message read in full", msg, message);
        codes("listed message", msg, listed);
        // For an optional field null means the same as absent, and the encoder picks absent: the
        // key disappears from the output.
        codes("null unread is absent", msg, withValue(message, u"unread"_s, QJsonValue::Null),
              without(message, u"unread"_s));
        fails("no important", msg, without(listed, u"important"_s), u"important: missing"_s);
        // The brief message has an empty thread, which is valid. Leaving the key out is not.
        fails("no thread", msg, without(listed, u"thread"_s), u"thread: missing"_s);
        fails("broken thread entry", msg, without(message, u"thread.0.date"_s), u"thread[0].date: missing"_s);
        fails("size with a fraction", msg, withValue(message, u"files.0.size"_s, 1.5),
              u"files[0].size: expected an integer"_s);
        fails("file without danger mark", msg, without(message, u"files.0.dangerous"_s),
              u"files[0].dangerous: missing"_s);
        fails("sender without initial", msg, without(message, u"from.initial"_s), u"from.initial: missing"_s);
        fails("body without text", msg, without(message, u"body.text"_s), u"body.text: missing"_s);

        const QString list = u"MailMessageList"_s;
        codes("list page", list, messageList());
        // Total and nextOffset may be missing together; otherCount, in the row below, may not.
        codes("last page", list, without(without(messageList(), u"total"_s), u"nextOffset"_s));
        fails("no otherCount", list, without(messageList(), u"otherCount"_s), u"otherCount: missing"_s);
        // Index 1 is the brief message. One bad entry fails the whole page; it is not skipped.
        fails("one message broken", list, without(messageList(), u"messages.1.subject"_s),
              u"messages[1].subject: missing"_s);

        const QString order = u"MailAccountOrderRequest"_s;
        codes("order", order, R"({"ids": ["a-2", "a-1"]})");
        codes("empty order", order, R"({"ids": []})");
        fails("ids as one string", order, R"({"ids": "a-1"})", u"ids: expected an array"_s);

        codes("reply", u"MailReplyRequest"_s, R"({"text": "Спасибо"})");
        codes("move", u"MailMoveRequest"_s, R"({"to": "trash"})");
        fails("move without target", u"MailMoveRequest"_s, R"({})", u"to: missing"_s);

        const QString replied = u"MailReplyResponse"_s;
        const QByteArray replyAnswer = R"({"sent": false, "dryRun": true, "wouldDo": ["отправить Петру"],
          "message": "пробный прогон"})";
        codes("reply answer", replied, replyAnswer);
        // An empty wouldDo is written back as an empty list, while the next row shows that its
        // absence is an error.
        codes("reply answer with nothing to do", replied, withValue(replyAnswer, u"wouldDo"_s, QJsonArray()));
        fails("reply answer without wouldDo", replied, without(replyAnswer, u"wouldDo"_s), u"wouldDo: missing"_s);

        const QString flags = u"MailFlagsRequest"_s;
        // A flag set to false must reach the output, since it asks for a change. A flag not given,
        // like read here, is left out altogether.
        codes("only important", flags, R"({"important": false})");
        // Null counts as not given, so the body that comes out is an empty object.
        codes("no flags", flags, R"({"read": null})", R"({})");

        const QString action = u"MailActionResponse"_s;
        codes("action answer", action, R"({"ok": true, "message": "уже в этой папке"})");
        codes("action answer without message", action, R"({"ok": true})");
        fails("ok as text", action, R"({"ok": "true"})", u"ok: expected a bool"_s);

        codes("assign", u"MailAssignRequest"_s, R"({"projectId": "p-1", "note": "счёт оплатить"})");
        codes("empty assign", u"MailAssignRequest"_s, R"({"projectId": null, "note": null})", R"({})");
    }
    void coding()
    {
        // The names must match the type column of the rows above, as they decide which model a row
        // is decoded with.
        checkCoding({
            {u"MailAccount"_s, decodeAndEncode<MailAccount>},
            {u"MailFolder"_s, decodeAndEncode<MailFolder>},
            {u"MailMessage"_s, decodeAndEncode<MailMessage>},
            {u"MailMessageList"_s, decodeAndEncode<MailMessageList>},
            {u"MailAccountOrderRequest"_s, decodeAndEncode<MailAccountOrderRequest>},
            {u"MailReplyRequest"_s, decodeAndEncode<MailReplyRequest>},
            {u"MailReplyResponse"_s, decodeAndEncode<MailReplyResponse>},
            {u"MailFlagsRequest"_s, decodeAndEncode<MailFlagsRequest>},
            {u"MailMoveRequest"_s, decodeAndEncode<MailMoveRequest>},
            {u"MailActionResponse"_s, decodeAndEncode<MailActionResponse>},
            {u"MailAssignRequest"_s, decodeAndEncode<MailAssignRequest>},
        });
    }

    void decodesTheFields()
    {
        const auto list = json::decodeBytes<MailMessageList>(messageList());
        QCOMPARE(list.messages.size(), 2);
        const MailMessage& full = list.messages[0];
        // 5000000000 is above the 32-bit limit of 4294967295, so a narrower size field would lose
        // the value.
        QCOMPARE(full.files->at(0).size, Q_INT64_C(5000000000));
        // Unread is an optional, and an empty optional does not equal false, so this also proves
        // that the value is there.
        QCOMPARE(full.unread, false);
        QCOMPARE(full.body->html, u"<p>Добрый день</p>"_s);
        const MailMessage& brief = list.messages[1];
        QVERIFY(brief.thread.isEmpty());
        // On an optional, ! asks whether a value is absent, not whether it is false: a stored
        // false would make this check fail.
        QVERIFY(!brief.unread && !brief.to && !brief.body && !brief.files && !brief.attachments);
        QCOMPARE(json::decodeBytes<MailFolder>(folder).role, MailFolderRole::newsletters);
    }

    void bodiesBuiltFromTheirFields()
    {
        QCOMPARE(json::encode(MailFlagsRequest{}), parseJson("{}"));
        // The braces fill the fields in declaration order, read first and then important, so
        // swapping them in the struct would change this body.
        QCOMPARE(json::encode(MailFlagsRequest{std::nullopt, false}), parseJson(R"({"important": false})"));
        QCOMPARE(json::encode(MailAssignRequest{}), parseJson("{}"));
        // Unlike the flags, ids is a required list: a default request still writes it, as an empty
        // array.
        QCOMPARE(json::encode(MailAccountOrderRequest{}), parseJson(R"({"ids": []})"));
    }

    void messageWithChanges_data()
    {
        // The column types must be exactly those QFETCH asks for below, which is why the rows
        // spell out std::optional even for empty values.
        QTest::addColumn<std::optional<bool>>("unread");
        QTest::addColumn<std::optional<bool>>("important");
        QTest::addColumn<std::optional<QString>>("folderId");
        QTest::newRow("nothing given") << std::optional<bool>() << std::optional<bool>() << std::optional<QString>();
        QTest::newRow("read") << std::optional<bool>(false) << std::optional<bool>() << std::optional<QString>();
        QTest::newRow("marked and moved") << std::optional<bool>() << std::optional<bool>(false)
                                          << std::optional<QString>(u"trash"_s);
        QTest::newRow("all three") << std::optional<bool>(true) << std::optional<bool>(true)
                                   << std::optional<QString>(u"f-9"_s);
    }
    // Checks that updated() replaces the fields it is given and keeps the original value for those
    // passed empty.
    void messageWithChanges()
    {
        QFETCH(std::optional<bool>, unread);
        QFETCH(std::optional<bool>, important);
        QFETCH(std::optional<QString>, folderId);
        // The brief message has no unread or folderId, so it covers filling an empty field; the
        // full one covers replacing a value. In the "read" row, unread goes from absent to false
        // on the brief message.
        for (const QByteArray& text : {message, listed}) {
            const auto original = json::decodeBytes<MailMessage>(text);
            const MailMessage changed = original.updated(unread, important, folderId);
            QCOMPARE(changed.unread, unread ? unread : original.unread);
            // A given false must win over the original: "marked and moved" turns the full
            // message's true into false. Only an empty argument falls back.
            QCOMPARE(changed.important, important.value_or(original.important));
            QCOMPARE(changed.folderId, folderId ? folderId : original.folderId);
            // With the three fields put back, the copy must equal the original as a whole, so a
            // field that updated() forgot to carry over shows up here.
            MailMessage rest = changed;
            rest.unread = original.unread;
            rest.important = original.important;
            rest.folderId = original.folderId;
            QCOMPARE(rest, original);
        }
    }

    void listWithChanges()
    {
        const auto list = json::decodeBytes<MailMessageList>(messageList());
        // For a page, an empty argument clears the field instead of keeping it: total was 120 and
        // becomes absent. This is the opposite of what updated() does on a message.
        const MailMessageList page = list.updated({list.messages[1]}, std::nullopt, 7);
        QCOMPARE(page.messages, QList<MailMessage>{list.messages[1]});
        QCOMPARE(page.total, std::nullopt);
        QCOMPARE(page.nextOffset, 7);
        QCOMPARE(page.accountId, list.accountId);
        QCOMPARE(page.folderId, list.folderId);
        QCOMPARE(page.otherCount, list.otherCount);
        // The sample page has otherCount 0, which a default could also produce, so it is set to 4
        // to show that the value is carried over.
        const MailMessageList last = json::decodeBytes<MailMessageList>(withValue(messageList(), u"otherCount"_s, 4))
                                         .updated({}, 120, std::nullopt);
        QCOMPARE(json::encode(last), parseJson(R"({"accountId": "all", "folderId": "INBOX", "messages": [],
                                                   "otherCount": 4, "total": 120})"));
    }
};

QTEST_GUILESS_MAIN(TestV2MailModels)
#include "tst_v2_mail_models.moc"
