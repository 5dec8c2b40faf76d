/*
 * Checks that a complete demo file survives decoding into V2::Fixtures and encoding back.
 * fixtureFile() builds the JSON, coding_data() bends it into rows that must either code or fail
 * with a given message, and coding() runs the Fixtures coder for them. decodesToEqualValues() uses
 * the same file but compares decoded values and their hashes instead of JSON.
 */
#include "ZuvexCore/V2/Models/Fixtures.h"

#include "V2ModelCheck.h"

using namespace Qt::StringLiterals;
using namespace zuvex;
using namespace zuvex::test;

namespace {

// A small demo file: every section present, each built by its own model so that only the layout
// is under test here.
QByteArray fixtureFile()
{
    V2::Feature feature;
    feature.id = u"f-1"_s;
    V2::Todo todo;
    todo.id = u"todo-1"_s;
    V2::Decision decision;
    decision.id = u"d-1"_s;
    V2::BackgroundProcess process;
    process.id = u"bg-1"_s;
    V2::ProjectDetail project;
    project.id = u"p-shop"_s;
    // Lists hold one element apiece, so index 0 is the one the rows and lookups can use. Mail is
    // written by hand because it needs a role outside the known words, and folders for a-404,
    // which accounts does not list.
    QJsonObject file{
        {u"capabilities"_s, json::encode(V2::Capabilities{})},
        {u"today"_s, json::encode(V2::Today{})},
        {u"projects"_s, QJsonArray{json::encode(project)}},
        {u"features"_s, QJsonArray{json::encode(feature)}},
        {u"todos"_s, QJsonArray{json::encode(todo)}},
        {u"decisions"_s, QJsonArray{json::encode(decision)}},
        {u"background"_s, QJsonArray{json::encode(process)}},
        {u"usage"_s, json::encode(V2::Usage{})},
        {u"mail"_s, parseJson(R"({
            "accounts": [{"id": "a-1", "address": "irina@example.org", "initial": "И", "unread": 1,
                          "unreadOverflow": false, "order": 0}],
            "folders": {"a-1": [{"id": "INBOX", "role": "inbox", "title": "Входящие"}],
                        "a-404": [{"id": "x", "role": "archive-ish", "title": "Старое"}]},
            "messages": [], "otherCount": 3})")},
    };
    return QJsonDocument(file).toJson(QJsonDocument::Compact);
}

} // namespace

class TestV2Fixtures : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void coding_data()
    {
        addCodingColumns();
        const QString f = u"Fixtures"_s;
        const QByteArray full = fixtureFile();
        // The role "archive-ish" decodes to unknown and is written as that word, so the expected
        // output differs from the input at this one path.
        const QByteArray written = withValue(full, u"mail.folders.a-404.0.role"_s, u"unknown"_s);
        codes("whole file", f, full, written);
        codes("extra top-level keys are ignored", f, withValue(withValue(full, u"version"_s, 3), u"comment"_s, u"демо"_s),
              written);
        // No separate output is given: without the odd role the file must come back as it went in.
        // Empty lists are valid, while leaving a key out is an error.
        codes("empty mailbox with all four keys", f,
              withValue(full, u"mail"_s,
                        parseJson(R"({"accounts": [], "folders": {}, "messages": [], "otherCount": 0})")));
        // Null does not count as absent for a required number: it reports a wrong type, whereas a
        // removed key reports "missing".
        fails("other count null", f, withValue(full, u"mail.otherCount"_s, QJsonValue::Null),
              u"mail.otherCount: expected a number"_s);
        fails("no decisions", f, without(full, u"decisions"_s), u"decisions: missing"_s);
        fails("usage null", f, withValue(full, u"usage"_s, QJsonValue::Null), u"usage: expected an object"_s);
        fails("mail without other count", f, without(full, u"mail.otherCount"_s), u"mail.otherCount: missing"_s);
        fails("mail without messages", f, without(full, u"mail.messages"_s), u"mail.messages: missing"_s);
        fails("mail without folders", f, without(full, u"mail.folders"_s), u"mail.folders: missing"_s);
        fails("mail without accounts", f, without(full, u"mail.accounts"_s), u"mail.accounts: missing"_s);
        fails("folders as an array", f, withValue(full, u"mail.folders"_s, QJsonArray()),
              u"mail.folders: expected an object"_s);
        fails("broken section", f, without(full, u"todos.0.title"_s), u"todos[0].title: missing"_s);
    }
    void coding()
    {
        static const QHash<QString, Coder> coders = {{u"Fixtures"_s, &decodeAndEncode<V2::Fixtures>}};
        checkCoding(coders);
    }

    void decodesToEqualValues()
    {
        const QByteArray file = fixtureFile();
        const auto once = json::decode<V2::Fixtures>(parseJson(file));
        const auto again = json::decode<V2::Fixtures>(json::encode(once));
        QCOMPARE(again, once);
        // Equal values must hash equally, but only under the same seed, hence 1 on both sides.
        QCOMPARE(qHash(again, 1), qHash(once, 1));
        QCOMPARE(once.mail.otherCount, 3);
        QCOMPARE(once.mail.folders.value(u"a-404"_s).at(0).role, V2::MailFolderRole::unknown);
        QCOMPARE(once.decisions.at(0).id, u"d-1"_s);
    }
};

QTEST_GUILESS_MAIN(TestV2Fixtures)
#include "tst_v2_fixtures.moc"
