/*
 * Checks the V2 list responses, plus the answer to applying a cleanup, by decoding JSON and
 * encoding it again. Element texts are kept apart from their envelopes: wrap() or a hand-written
 * prefix puts them into a response, and coding_data() turns the results into rows that name their
 * response type. coding() maps that name to a coder, so the two must agree on the spelling.
 * suggestionKeepsTheConsolesCount() then looks at decoded fields directly.
 */
#include "ZuvexCore/V2/Models/BackgroundListResponse.h"
#include "ZuvexCore/V2/Models/CleanupApplyResponse.h"
#include "ZuvexCore/V2/Models/CleanupResponse.h"
#include "ZuvexCore/V2/Models/DecisionListResponse.h"
#include "ZuvexCore/V2/Models/FeatureListResponse.h"
#include "ZuvexCore/V2/Models/MailAccountListResponse.h"
#include "ZuvexCore/V2/Models/MailFolderListResponse.h"
#include "ZuvexCore/V2/Models/ProjectListResponse.h"
#include "ZuvexCore/V2/Models/TodoListResponse.h"

#include "V2ModelCheck.h"

using namespace Qt::StringLiterals;
using namespace zuvex;
using namespace zuvex::test;

// The test class comes first: moc does not read raw string literals and must see the class before them.
class TestV2ListModels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs the two by the _data suffix: it runs this one first to fill the table, then
    // calls coding() once for each row.
    void coding_data();
    void coding();
    void suggestionKeepsTheConsolesCount();
};

namespace {

// The share of 37.5 is deliberate input for the round trip: a model that kept whole numbers could
// not give it back.
const QByteArray project = R"({
  "id": "p-shop", "name": "Магазин", "color": "orvel", "weekSharePercent": 37.5, "state": "quiet",
  "about": "витрина и склад", "directions": [], "counts": {"openFeatures": 3, "shelf": 2, "chats": 14, "hubLinks": 5}
})";

// Empty strings, zeros and empty lists here are real values. The features row expects them all
// back, so an encoder may not drop a field for being empty.
const QByteArray feature = R"({
  "id": "f-8", "projectId": "p-shop", "direction": "", "title": "Новая", "state": "discussing",
  "costPercent": 0, "daysInWork": 0, "contextK": 0, "contextLimitK": 150,
  "card": {"goal": "", "decided": [], "questions": [], "forbidden": []}, "tasks": [], "checks": [], "messages": []
})";

const QByteArray todo = R"({
  "id": "todo-13", "projectId": "p-shop", "title": "Почистить логи", "createdAt": "2026-03-02",
  "touchedAt": "2026-03-02", "place": "shelf", "waitingForOwner": false, "abandoned": true,
  "source": {"kind": "feature", "label": "фича", "featureId": "f-7"}
})";

const QByteArray decision = R"({
  "id": "d-3", "projectId": "p-shop", "title": "Какой шлюз?", "dueText": "до пятницы", "why": "договор",
  "details": "два варианта", "options": ["А", "Б"], "urgent": true, "answered": false
})";

const QByteArray process = R"({
  "id": "bg-2", "projectId": "p-shop", "title": "Агенты", "status": "running", "scheduleText": "всегда",
  "description": "", "costPercent": 3, "result": "", "days": []
})";

const QByteArray account = R"({"id": "a-1", "address": "irina@example.org", "initial": "И", "unread": 12,
  "unreadOverflow": false, "order": 1})";

// This folder has neither parentId nor depth, and the row that uses it expects neither to appear
// in the output.
const QByteArray folder = R"({"id": "f-9", "role": "newsletters", "title": "Рассылки", "unread": 3})";

// The count of 35 and the two detail lines disagree on purpose, so a count worked out from the
// list would show up as 2.
const QByteArray suggestion = R"({"id": "cl-1", "kind": "emptyChats", "title": "Пустые чаты", "subtitle": "35 чатов",
  "will": "чаты уйдут в архив", "buttonTitle": "Убрать", "count": 35, "details": ["чат 1", "чат 2"],
  "accepted": false})";

QByteArray wrap(const char* key, const QByteArray& element)
{
    // The leading QByteArray makes + join bytes; two plain C strings cannot be added.
    return QByteArray("{\"") + key + "\": [" + element + "]}";
}

} // namespace

void TestV2ListModels::coding_data()
{
    addCodingColumns();
    codes("projects", u"ProjectListResponse"_s, wrap("projects", project));
    codes("no projects", u"ProjectListResponse"_s, R"({"projects": []})");
    fails("empty object", u"ProjectListResponse"_s, "{}", u"projects: missing"_s);
    fails("bare array", u"ProjectListResponse"_s, "[]", u"expected an object"_s);
    // The field is removed before wrapping, so the edit path is just "name", while the error
    // carries the full path from the response root.
    fails("broken element fails the list", u"ProjectListResponse"_s, wrap("projects", without(project, u"name"_s)),
          u"projects[0].name: missing"_s);
    codes("features", u"FeatureListResponse"_s, wrap("features", feature));
    codes("todos", u"TodoListResponse"_s, wrap("todos", todo));
    codes("decisions", u"DecisionListResponse"_s, wrap("decisions", decision));
    codes("processes", u"BackgroundListResponse"_s, wrap("processes", process));
    // The element itself is fine. The unknown key is passed over, and the error names the required
    // key that was not found.
    fails("processes under background", u"BackgroundListResponse"_s, wrap("background", process),
          u"processes: missing"_s);
    codes("accounts", u"MailAccountListResponse"_s, wrap("accounts", account));

    const QString folders = u"MailFolderListResponse"_s;
    // wrap() writes a single key, so a response with accountId beside its list is put together
    // here by hand.
    const QByteArray folderList = QByteArray(R"({"accountId": "a-1", "folders": [)") + folder + "]}";
    codes("folders", folders, folderList);
    codes("folder of unknown role", folders, withValue(folderList, u"folders.0.role"_s, u"spam-ish"_s),
          withValue(folderList, u"folders.0.role"_s, u"unknown"_s));
    fails("folders without account", folders, without(folderList, u"accountId"_s), u"accountId: missing"_s);

    const QString cleanup = u"CleanupResponse"_s;
    const QByteArray offer = QByteArray(R"({"suggestions": [)") + suggestion + R"(], "applyEnabled": true})";
    codes("suggestions", cleanup, offer);
    codes("no suggestions", cleanup, R"({"suggestions": [], "applyEnabled": false})");
    // Wire words must match exactly: emptyChats is known, empty_chats is not. An unfamiliar string
    // becomes unknown instead of failing, but a number in the same place, as in a later row, is an
    // error.
    codes("snake-case kind is unknown", cleanup, withValue(offer, u"suggestions.0.kind"_s, u"empty_chats"_s),
          withValue(offer, u"suggestions.0.kind"_s, u"unknown"_s));
    // Numbers are not read out of strings, even when the text is a clean "35".
    fails("count as text", cleanup, withValue(offer, u"suggestions.0.count"_s, u"35"_s),
          u"suggestions[0].count: expected a number"_s);
    // A lone string is not taken as a list of one.
    fails("details as one line", cleanup, withValue(offer, u"suggestions.0.details"_s, u"чат 1"_s),
          u"suggestions[0].details: expected an array"_s);
    fails("kind as number", cleanup, withValue(offer, u"suggestions.0.kind"_s, 3),
          u"suggestions[0].kind: expected a string"_s);
    fails("accepted missing", cleanup, without(offer, u"suggestions.0.accepted"_s),
          u"suggestions[0].accepted: missing"_s);

    const QString applied = u"CleanupApplyResponse"_s;
    const QByteArray dryRun = R"({"id": "cl-1", "applied": false, "dryRun": true,
      "wouldDo": ["в архив: чат 1", "в архив: чат 2"], "message": "ничего не изменено"})";
    codes("dry run", applied, dryRun);
    fails("apply answer without message", applied, without(dryRun, u"message"_s), u"message: missing"_s);
    // Null must not pass for false here, since that would turn a dry run into a real one for the
    // reader.
    fails("dry run null", applied, withValue(dryRun, u"dryRun"_s, QJsonValue::Null), u"dryRun: expected a bool"_s);
}

void TestV2ListModels::coding()
{
    // Static, so the table is built on the first row and reused for the rest. A new response type
    // needs an entry here as well as its rows.
    static const QHash<QString, Coder> coders = {
        {u"ProjectListResponse"_s, &decodeAndEncode<V2::ProjectListResponse>},
        {u"FeatureListResponse"_s, &decodeAndEncode<V2::FeatureListResponse>},
        {u"TodoListResponse"_s, &decodeAndEncode<V2::TodoListResponse>},
        {u"DecisionListResponse"_s, &decodeAndEncode<V2::DecisionListResponse>},
        {u"BackgroundListResponse"_s, &decodeAndEncode<V2::BackgroundListResponse>},
        {u"MailAccountListResponse"_s, &decodeAndEncode<V2::MailAccountListResponse>},
        {u"MailFolderListResponse"_s, &decodeAndEncode<V2::MailFolderListResponse>},
        {u"CleanupResponse"_s, &decodeAndEncode<V2::CleanupResponse>},
        {u"CleanupApplyResponse"_s, &decodeAndEncode<V2::CleanupApplyResponse>},
    };
    checkCoding(coders);
}

// The count must come from the JSON, not from the details: 35 is kept although just two lines are
// listed.
void TestV2ListModels::suggestionKeepsTheConsolesCount()
{
    const auto s = json::decode<V2::CleanupSuggestion>(parseJson(suggestion));
    QCOMPARE(s.count, 35);
    QCOMPARE(s.details.size(), 2);
    QCOMPARE(s.kind, V2::CleanupKind::emptyChats);
    // The role is changed on the bare folder and the result spliced into the list, which checks
    // the fallback to unknown on the enum itself rather than on written text.
    const auto folders = json::decode<V2::MailFolderListResponse>(
        parseJson(QByteArray(R"({"accountId": "a-1", "folders": [)") + withValue(folder, u"role"_s, u"spam-ish"_s) + "]}"));
    QCOMPARE(folders.folders.at(0).role, V2::MailFolderRole::unknown);
}

QTEST_GUILESS_MAIN(TestV2ListModels)
#include "tst_v2_list_models.moc"
