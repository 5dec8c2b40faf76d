/*
 * Tests the value types decoded from the server's JSON: projects, sessions, events, pending
 * requests, the model catalogue and usage. Two kinds of reading meet here. Decoding a model is
 * strict about missing members and wrong types and names the path of the failure, while the
 * readers on an event's payload are lenient and give an empty result instead of failing. Most
 * tests start from one complete JSON sample, change a single member and compare the outcome.
 * Equality and hashing are tested together, because sets and hash tables need the two to agree.
 */
#include "ZuvexCore/Relay/ContextFill.h"
#include "ZuvexCore/Relay/ModelCatalogue.h"
#include "ZuvexCore/Relay/PendingPermission.h"
#include "ZuvexCore/Relay/PendingQuestion.h"
#include "ZuvexCore/Relay/PermissionDecision.h"
#include "ZuvexCore/Relay/RelayEvent.h"
#include "ZuvexCore/Relay/RelayProject.h"
#include "ZuvexCore/Relay/RelaySession.h"
#include "ZuvexCore/Relay/UsageSnapshot.h"

#include "support/TestSupport.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QTest>
#include <QTimeZone>

using namespace Qt::StringLiterals;
using namespace zuvex;
using zuvex::test::decodeFailure;
using zuvex::test::parseJson;

namespace {

// Holds one key the model does not list, to show that it is dropped, and a time with a fraction,
// to show that it is not cut to an integer. The value 1700000000000.5 fits a double exactly.
const char kProject[] = R"({"id":"p1","name":"Зувекс","path":"/srv/zuvex","branch":"main","isGit":true,
    "pinned":false,"archived":false,"note":"заметка","isDirty":true,"isRemote":false,"machine":"mini",
    "updatedAt":1700000000000.5,"sessionCount":4,"activeSessionCount":1,"extra":"ignored"})";

// A complete session that other tests copy and then alter in one member, so a failure points to
// that member.
const char kSession[] = R"({"id":"s1","projectId":"p1","title":"Форма входа","state":"running",
    "permissionMode":"acceptEdits","model":"opus","effort":"high","lastSeq":42,"eventCount":42,
    "pendingPermissions":0,"pinned":true,"isRemote":false,"machine":"mini","createdAt":1.5,"updatedAt":2.5})";

// Meant for object texts only: toObject() gives an empty object for any other value, which would
// then show up as missing members.
QJsonObject object(const char* text)
{
    return parseJson(QByteArray(text)).toObject();
}

// Sequence number and time are fixed at 7 and 1500, so two events built here differ only in
// payload and type.
RelayEvent eventWith(const QByteArray& payload, RelayEventType type = RelayEventType::text)
{
    return RelayEvent{7, type, json::decode<JSONValue>(parseJson(payload)), 1500};
}

} // namespace

class tst_RelayModels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void projectAndSessionDecode()
    {
        const auto project = json::decode<RelayProject>(object(kProject));
        QCOMPARE(project.name, u"Зувекс"_s);
        QCOMPARE(project.branch, u"main"_s);
        QCOMPARE(project.updatedAt, 1700000000000.5);
        QCOMPARE(project.activeSessionCount, 1);

        const auto session = json::decode<RelaySession>(object(kSession));
        QCOMPARE(session.state, SessionState::running);
        QCOMPARE(session.permissionMode, PermissionMode::acceptEdits);
        QCOMPARE(session.lastSeq, 42);
        QVERIFY(!session.isReadOnly());
        QJsonObject remote = object(kSession);
        remote[u"isRemote"_s] = true;
        // Read-only follows from isRemote, as this is the only member changed since the check
        // above.
        QVERIFY(json::decode<RelaySession>(remote).isReadOnly());

        // Round trip keeps everything but the unlisted key.
        QJsonObject expected = object(kProject);
        expected.remove(u"extra"_s);
        QCOMPARE(json::encode(project), QJsonValue(expected));
        QCOMPARE(json::decode<RelaySession>(json::encode(session)), session);
    }

    void optionalMembersAbsent()
    {
        QJsonObject bare = object(kProject);
        // Both forms of absence are covered: three keys are removed, while updatedAt stays with a
        // null. All four must decode to an empty optional.
        for (const QString& key : {u"branch"_s, u"note"_s, u"machine"_s})
            bare.remove(key);
        bare[u"updatedAt"_s] = QJsonValue::Null;
        const auto project = json::decode<RelayProject>(bare);
        QVERIFY(!project.branch && !project.note && !project.machine && !project.updatedAt);
        // An empty optional is left out on writing, not written as null, so even the null that
        // came in for updatedAt does not come back.
        const QJsonObject written = json::encode(project).toObject();
        for (const QString& key : {u"branch"_s, u"note"_s, u"machine"_s, u"updatedAt"_s})
            QVERIFY2(!written.contains(key), qPrintable(key));
    }

    void requiredMemberMissing_data()
    {
        QTest::addColumn<bool>("isSession");
        QTest::addColumn<QString>("key");
        for (const QString& key : {u"id"_s, u"name"_s, u"path"_s, u"isGit"_s, u"pinned"_s, u"archived"_s,
                                   u"isDirty"_s, u"isRemote"_s, u"sessionCount"_s, u"activeSessionCount"_s})
            QTest::addRow("project %s", qPrintable(key)) << false << key;
        // A session must have updatedAt, although a project may come without it.
        for (const QString& key : {u"id"_s, u"projectId"_s, u"state"_s, u"permissionMode"_s, u"lastSeq"_s,
                                   u"eventCount"_s, u"pendingPermissions"_s, u"pinned"_s, u"isRemote"_s,
                                   u"createdAt"_s, u"updatedAt"_s})
            QTest::addRow("session %s", qPrintable(key)) << true << key;
    }

    void requiredMemberMissing()
    {
        QFETCH(bool, isSession);
        QFETCH(QString, key);
        QJsonObject value = object(isSession ? kSession : kProject);
        value.remove(key);
        // Inside a list, so the failure also fails the list and names the element.
        const QJsonArray list{object(isSession ? kSession : kProject), value};
        const QString failure =
            isSession ? decodeFailure<QList<RelaySession>>(list) : decodeFailure<QList<RelayProject>>(list);
        // The complete element stands first, so the index must really be counted: a missing id
        // reads [1].id: missing.
        QCOMPARE(failure, u"[1].%1: missing"_s.arg(key));
    }

    // An unknown text falls back to a fixed case, so one new value from a server does not cost the
    // whole list of sessions. A value that is not a text at all still fails.
    void sessionEnums_data()
    {
        QTest::addColumn<QByteArray>("member");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("expected"); // -1: fails
        QTest::newRow("idle") << "state"_ba << R"("idle")"_ba << int(SessionState::idle);
        QTest::newRow("waiting") << "state"_ba << R"("waiting_permission")"_ba << int(SessionState::waitingPermission);
        QTest::newRow("error") << "state"_ba << R"("error")"_ba << int(SessionState::error);
        QTest::newRow("unknown state") << "state"_ba << R"("paused")"_ba << int(SessionState::idle);
        // Wire texts are matched with their letter case, so Running is unknown and reads as idle,
        // not as running.
        QTest::newRow("case differs") << "state"_ba << R"("Running")"_ba << int(SessionState::idle);
        QTest::newRow("state number") << "state"_ba << "1"_ba << -1;
        QTest::newRow("state null") << "state"_ba << "null"_ba << -1;
        QTest::newRow("default") << "permissionMode"_ba << R"("default")"_ba << int(PermissionMode::default_);
        QTest::newRow("plan") << "permissionMode"_ba << R"("plan")"_ba << int(PermissionMode::plan);
        // An unknown mode becomes dontAsk, the fallback for this member, just as idle is the one
        // for the state.
        QTest::newRow("unknown mode") << "permissionMode"_ba << R"("bypassPermissions")"_ba
                                      << int(PermissionMode::dontAsk);
        QTest::newRow("mode bool") << "permissionMode"_ba << "true"_ba << -1;
    }

    void sessionEnums()
    {
        QFETCH(QByteArray, member);
        QFETCH(QByteArray, value);
        QFETCH(int, expected);
        QJsonObject session = object(kSession);
        session[QString::fromLatin1(member)] = parseJson(value);
        // The marker -1 works as long as no enum case has a negative value.
        if (expected < 0) {
            // Only the start is compared: the failure must name the member, while the wording of
            // the reason is left open.
            QVERIFY(decodeFailure<RelaySession>(session).startsWith(QString::fromLatin1(member) + u": "_s));
            return;
        }
        const auto decoded = json::decode<RelaySession>(session);
        QCOMPARE(member == "state" ? int(decoded.state) : int(decoded.permissionMode), expected);
        // What decoded from an unknown text encodes as the first case.
        const QJsonValue written = json::encode(decoded).toObject().value(QString::fromLatin1(member));
        QCOMPARE(written.toString(), member == "state" ? json::enumToWire(decoded.state)
                                                      : json::enumToWire(decoded.permissionMode));
    }

    void enumWireTexts()
    {
        // Looking up a wire text is strict and gives nullopt for an unknown one. The fallbacks
        // seen in sessions are added by the decoding on top of it.
        QCOMPARE(json::enumFromWire<SessionState>(u"waiting_permission"), SessionState::waitingPermission);
        QCOMPARE(json::enumFromWire<SessionState>(u"Idle"), std::nullopt);
        QCOMPARE(json::enumFromWire<PermissionMode>(u"unknown"), std::nullopt);
        // The case needs its underscore because default is a C++ keyword; the wire text is written
        // without it.
        QCOMPARE(json::enumToWire(PermissionMode::default_), u"default"_s);
        QCOMPARE(json::enumFromWire<RelayEventType>(u"permission_decision"), RelayEventType::permissionDecision);
        QCOMPARE(json::enumFromWire<RelayEventType>(u"nope"), std::nullopt);
        QCOMPARE(json::enumToWire(PermissionDecision::allowAlways), u"allow_always"_s);
        QCOMPARE(json::enumFromWire<ToolKind>(u"mcp"), ToolKind::mcp);

        QStringList titles;
        for (PermissionMode mode : allPermissionModes)
            titles << title(mode);
        // Comparing the whole list also fixes the order and the number of allPermissionModes, not
        // just the titles.
        QCOMPARE(titles, (QStringList{u"Авто"_s, u"Спрашивать"_s, u"Правки без вопросов"_s, u"Только план"_s}));
        QCOMPARE(allSessionStates.front(), SessionState::idle);
    }

    void listsCompareMemberwise()
    {
        const auto a = json::decode<QList<RelayProject>>(QJsonArray{object(kProject), object(kProject)});
        // Qt lists share their data until one is written to. The change to b[1] detaches b, so a
        // keeps its old count and the lists differ.
        auto b = a;
        QCOMPARE(a, b);
        b[1].activeSessionCount = 2;
        QVERIFY(a != b);
    }

    // Equal models hash alike and fill a set once; a changed member changes the hash.
    void modelsHashAsTheyCompare()
    {
        // Takes a value and a changed copy. A QVERIFY that fails in here returns from the lambda
        // only, so the test goes on with the next model. The seed 7 is the same on both sides
        // because hashes made with different seeds can't be compared.
        const auto check = [](const auto& a, auto changed) {
            auto same = a;
            QVERIFY(same == a);
            QCOMPARE(qHash(same, 7), qHash(a, 7));
            QVERIFY(!(changed == a));
            // Unequal values may share a hash in general. This holds for the fixed values and the
            // fixed seed used here, so a new sample could collide by chance.
            QVERIFY(qHash(changed, 7) != qHash(a, 7));
            using T = std::remove_cvref_t<decltype(a)>;
            // Three values go in but two are equal, so the set holds 2. The outer parentheses keep
            // the commas in the braces from splitting the macro's arguments.
            QCOMPARE((QSet<T>{a, same, changed}.size()), 2);
        };
        const RelaySession session = json::decode<RelaySession>(object(kSession));
        RelaySession renamed = session;
        renamed.title = u"Другое"_s;
        check(session, renamed);
        // An empty title must differ from a filled one in both equality and hash.
        RelaySession noTitle = session;
        noTitle.title.reset();
        check(session, noTitle);
        RelaySession otherState = session;
        otherState.state = SessionState::idle;
        check(session, otherState);
        // Both zeros compare equal, so they hash alike.
        RelaySession zero = session, minusZero = session;
        // 0.0 and -0.0 have different bits, so hashing the raw bytes would break the rule that
        // equal values hash alike.
        zero.createdAt = 0.0;
        minusZero.createdAt = -0.0;
        QCOMPARE(qHash(zero, 1), qHash(minusZero, 1));

        const RelayProject project = json::decode<RelayProject>(object(kProject));
        RelayProject moved = project;
        moved.activeSessionCount = 2;
        check(project, moved);

        const RelayEvent event = eventWith(R"({"text":"a","n":[1,2]})");
        // The order within an array does count: [1,2] and [2,1] are different payloads.
        check(event, eventWith(R"({"text":"a","n":[2,1]})"));
        // The payload's members hash regardless of the order they came in.
        QCOMPARE(qHash(event, 3), qHash(eventWith(R"({"n":[1,2],"text":"a"})"), 3));

        const QDateTime asked(QDate(2026, 3, 1), QTime(10, 0), QTimeZone::utc());
        const PendingPermission permission{u"r1"_s, u"Bash"_s, ToolDisplay{ToolKind::bash, u"rm"_s, QString()},
                                           JSONValue(), asked};
        PendingPermission later = permission;
        // One millisecond is enough to tell two requests apart.
        later.askedAt = asked.addMSecs(1);
        check(permission, later);
        PendingPermission sameMoment = permission;
        // The same moment written as 13:00 at three hours ahead of UTC. QDateTime compares
        // moments, not clock readings, so the hash must not depend on the time zone.
        sameMoment.askedAt = asked.toTimeZone(QTimeZone(3 * 3600));
        QCOMPARE(qHash(sameMoment, 0), qHash(permission, 0));

        const PendingQuestion question{u"q1"_s, {AgentQuestion{u"Да?"_s, std::nullopt, false, {{u"да"_s, std::nullopt}}}}};
        // The two differ only in an option's label, deep inside the question, so the hash has to
        // reach down through both lists.
        check(question, PendingQuestion{u"q1"_s, {AgentQuestion{u"Да?"_s, std::nullopt, false, {{u"нет"_s, std::nullopt}}}}});
        check(ContextFill{10, 200}, ContextFill{10, 201});
    }

    // The payload may be of any JSON type, even null, but the key must be there. An unknown type
    // text is accepted, while a type that is not a text fails.
    void eventDecode_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("type"); // -1: fails
        QTest::addColumn<QString>("failure");
        QTest::newRow("tool_use") << R"({"seq":3,"type":"tool_use","payload":{},"ts":1})"_ba << int(RelayEventType::toolUse)
                                  << QString();
        QTest::newRow("task_progress") << R"({"seq":3,"type":"task_progress","payload":[],"ts":1})"_ba
                                       << int(RelayEventType::taskProgress) << QString();
        // A type this client does not know becomes unknown instead of failing, so the rest of the
        // event can still be read.
        QTest::newRow("unknown text") << R"({"seq":3,"type":"compaction","payload":1,"ts":1})"_ba
                                      << int(RelayEventType::unknown) << QString();
        QTest::newRow("null payload") << R"({"seq":3,"type":"text","payload":null,"ts":1})"_ba
                                      << int(RelayEventType::text) << QString();
        QTest::newRow("type number") << R"({"seq":3,"type":3,"payload":{},"ts":1})"_ba << -1
                                     << u"type: expected a string"_s;
        QTest::newRow("no payload") << R"({"seq":3,"type":"text","ts":1})"_ba << -1 << u"payload: missing"_s;
        QTest::newRow("no ts") << R"({"seq":3,"type":"text","payload":{}})"_ba << -1 << u"ts: missing"_s;
        // A fraction is refused, not rounded: 3.5 can't be a place in the sequence.
        QTest::newRow("fraction seq") << R"({"seq":3.5,"type":"text","payload":{},"ts":1})"_ba << -1
                                      << u"seq: expected an integer"_s;
    }

    void eventDecode()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, type);
        QFETCH(QString, failure);
        const QJsonValue value = parseJson(text);
        if (type < 0) {
            QCOMPARE(decodeFailure<RelayEvent>(value), failure);
            return;
        }
        const auto event = json::decode<RelayEvent>(value);
        QCOMPARE(int(event.type), type);
        // An event is identified by its sequence number.
        QCOMPARE(event.id(), 3);
        // Holds for the unknown type as well. The event keeps only the enum case and not the text
        // compaction, but what is written must read back as the same case.
        QCOMPARE(json::decode<RelayEvent>(json::encode(event)), event);
    }

    void eventDate()
    {
        const RelayEvent event = eventWith("{}");
        // The time counts milliseconds from the start of 1970 in UTC, so 1500 is one and a half
        // seconds after midnight.
        QCOMPARE(event.date(), QDateTime(QDate(1970, 1, 1), QTime(0, 0, 1, 500), QTimeZone::utc()));
    }

    void nullPayloadReadsEmpty()
    {
        // The payloads are a null, an array and a bare text: none has members to look up. Each
        // reader must answer with its empty value instead of throwing, as the payload's shape is
        // not checked when the event is decoded.
        for (const QByteArray& payload : {"null"_ba, "[1,2]"_ba, R"("text")"_ba}) {
            const RelayEvent event = eventWith(payload);
            QCOMPARE(event.text(), QString());
            QCOMPARE(event.toolName(), QString());
            QVERIFY(!event.toolUseId() && !event.requestId() && !event.author());
            QVERIFY(!event.isError());
            QVERIFY(!event.toolDisplay() && !event.editStats() && !event.contextFill());
            QVERIFY(event.questions().isEmpty());
            QVERIFY(!event.resultCost() && !event.durationMs() && !event.resultTokens());
            QVERIFY(!event.payloadString(u"x"_s) && !event.payloadNumber(u"x"_s));
        }
    }

    // The readers differ in how they report nothing: text and name give an empty string, while
    // toolUseId gives an empty optional.
    void textReaders_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("name");
        QTest::addColumn<std::optional<QString>>("toolUseId");
        QTest::newRow("strings") << R"({"text":"привет","name":"Bash","toolUseId":"tu_1"})"_ba << u"привет"_s << u"Bash"_s
                                 << std::optional(u"tu_1"_s);
        // Numbers turn into text, and a whole one gets no decimal point: 42 reads as 42, not 42.0.
        QTest::newRow("numbers") << R"({"text":42,"name":2.5,"toolUseId":7})"_ba << u"42"_s << u"2.5"_s
                                 << std::optional(u"7"_s);
        QTest::newRow("flag") << R"({"text":true})"_ba << u"true"_s << QString() << std::optional<QString>();
        // Objects and arrays are not turned into text, and a null id counts as absent.
        QTest::newRow("containers") << R"({"text":{"a":1},"name":[1],"toolUseId":null})"_ba << QString() << QString()
                                    << std::optional<QString>();
    }

    void textReaders()
    {
        QFETCH(QByteArray, payload);
        QFETCH(QString, text);
        QFETCH(QString, name);
        QFETCH(std::optional<QString>, toolUseId);
        const RelayEvent event = eventWith(payload);
        QCOMPARE(event.text(), text);
        QCOMPARE(event.toolName(), name);
        QCOMPARE(event.toolUseId(), toolUseId);
    }

    void flagAndNumberReaders_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<bool>("isError");
        QTest::addColumn<std::optional<double>>("durationMs");
        QTest::addColumn<std::optional<double>>("cost");
        QTest::newRow("true, numbers") << R"({"isError":true,"durationMs":1500,"costUsd":0.0123})"_ba << true
                                       << std::optional(1500.0) << std::optional(0.0123);
        // Any of the two forms may arrive: a flag given as 1 is true, and a number given as a
        // string of digits is parsed.
        QTest::newRow("number 1, digit strings") << R"({"isError":1,"durationMs":"1500","costUsd":"2.5"})"_ba << true
                                                 << std::optional(1500.0) << std::optional(2.5);
        // The conversions do not mirror each other: the string true is no flag and gives false,
        // but the flag true read as a number gives 1.
        QTest::newRow("string true, flag") << R"({"isError":"true","durationMs":true})"_ba << false
                                           << std::optional(1.0) << std::optional<double>();
        // The whole string must be a number, so even one space in front of the 1 makes it absent.
        QTest::newRow("zero, word") << R"({"isError":0,"durationMs":"soon","costUsd":" 1"})"_ba << false
                                    << std::optional<double>() << std::optional<double>();
    }

    void flagAndNumberReaders()
    {
        QFETCH(QByteArray, payload);
        QFETCH(bool, isError);
        QFETCH(std::optional<double>, durationMs);
        QFETCH(std::optional<double>, cost);
        const RelayEvent event = eventWith(payload);
        QCOMPARE(event.isError(), isError);
        QCOMPARE(event.durationMs(), durationMs);
        QCOMPARE(event.resultCost(), cost);
    }

    void toolDisplay_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<std::optional<ToolDisplay>>("expected");
        QTest::newRow("bash") << R"({"display":{"kind":"bash","title":"ls -la","subtitle":"/srv"}})"_ba
                              << std::optional(ToolDisplay{ToolKind::bash, u"ls -la"_s, u"/srv"_s});
        // Kinds are matched by letter case, so Bash is not bash and reads as other; the title is
        // still kept.
        QTest::newRow("capital kind") << R"({"display":{"kind":"Bash","title":"ls"}})"_ba
                                      << std::optional(ToolDisplay{ToolKind::other, u"ls"_s, QString()});
        QTest::newRow("number title") << R"({"display":{"kind":"edit","title":3,"subtitle":{}}})"_ba
                                      << std::optional(ToolDisplay{ToolKind::edit, u"3"_s, QString()});
        // Having the key at all yields a display, even when its value is a text or, in the next
        // row, null: kind other with empty texts. Only a payload without the key gives none.
        QTest::newRow("not an object") << R"({"display":"Bash"})"_ba
                                       << std::optional(ToolDisplay{ToolKind::other, QString(), QString()});
        QTest::newRow("null display") << R"({"display":null})"_ba
                                      << std::optional(ToolDisplay{ToolKind::other, QString(), QString()});
        QTest::newRow("no display") << R"({"name":"Bash"})"_ba << std::optional<ToolDisplay>();
    }

    void toolDisplay()
    {
        QFETCH(QByteArray, payload);
        QFETCH(std::optional<ToolDisplay>, expected);
        QCOMPARE(eventWith(payload).toolDisplay(), expected);
    }

    // The same ToolDisplay has two ways in. The event's reader turned the kind Bash into other,
    // but decoding the type directly refuses it.
    void toolDisplayDecodesStrictly()
    {
        const auto ok = json::decode<ToolDisplay>(object(R"({"kind":"web","title":"t","subtitle":"s"})"));
        QCOMPARE(ok.kind, ToolKind::web);
        // Six characters are just the member's name, the colon and the space, so the rest of the
        // message is free to change.
        QCOMPARE(decodeFailure<ToolDisplay>(object(R"({"kind":"Bash","title":"t","subtitle":"s"})")).left(6), u"kind: "_s);
        QVERIFY(!decodeFailure<PermissionDecision>(parseJson(R"("maybe")")).isEmpty());
    }

    void structuredReaders_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<std::optional<RelayEvent::EditStats>>("edit");
        QTest::addColumn<std::optional<qint64>>("tokens");
        QTest::addColumn<std::optional<ContextFill>>("context");
        using Edit = RelayEvent::EditStats;
        QTest::newRow("all present")
            << R"({"edit":{"added":3,"removed":1},"tokens":{"total":1234,"input":1000},
                 "context":{"used":5000,"window":200000}})"_ba
            << std::optional(Edit{3, 1}) << std::optional<qint64>(1234) << std::optional(ContextFill{5000, 200000});
        // Digit strings are accepted and fractions are cut, not rounded: 99.9 gives 99 tokens and
        // 200000.7 gives a window of 200000.
        QTest::newRow("strings and fractions")
            << R"({"edit":{"added":3,"removed":"2"},"tokens":{"total":"99.9"},
                 "context":{"used":"5000","window":200000.7}})"_ba
            << std::optional(Edit{3, 2}) << std::optional<qint64>(99) << std::optional(ContextFill{5000, 200000});
        // A result needs all its parts: added without removed gives no edit stats, a bare number
        // is no tokens object, and a window of 0 gives no context, since no share of it can be
        // worked out.
        QTest::newRow("half missing")
            << R"({"edit":{"added":3},"tokens":1234,"context":{"used":5000,"window":0}})"_ba << std::optional<Edit>()
            << std::optional<qint64>() << std::optional<ContextFill>();
        QTest::newRow("wrong shapes")
            << R"({"edit":[3,2],"tokens":{"total":null},"context":{"used":{},"window":100}})"_ba
            << std::optional<Edit>() << std::optional<qint64>() << std::optional<ContextFill>();
        // A negative window is refused like a zero one, even though both members are there.
        QTest::newRow("negative window") << R"({"context":{"used":1,"window":-5}})"_ba << std::optional<Edit>()
                                         << std::optional<qint64>() << std::optional<ContextFill>();
    }

    void structuredReaders()
    {
        QFETCH(QByteArray, payload);
        QFETCH(std::optional<RelayEvent::EditStats>, edit);
        QFETCH(std::optional<qint64>, tokens);
        QFETCH(std::optional<ContextFill>, context);
        const RelayEvent event = eventWith(payload);
        QCOMPARE(event.editStats(), edit);
        QCOMPARE(event.resultTokens(), tokens);
        QCOMPARE(event.contextFill(), context);
    }

    void questions()
    {
        // Six entries go in and three come out. The bare text, the entry without a question and
        // the one whose question is an object are dropped without failing the others. Options are
        // filtered the same way: those without a label and those that are plain text disappear,
        // and the label 42 becomes a text.
        const RelayEvent event = eventWith(R"({"requestId":"q1","questions":[
            "loose text",
            {"header":"Нет вопроса"},
            {"question":{"nested":true}},
            {"question":"Какую базу взять?","header":"База","multiSelect":1,"options":[
                {"label":"Postgres","description":"надёжно"},
                {"description":"без метки"},
                {"label":42},
                "строка"]},
            {"question":42,"multiSelect":"true","options":{"label":"x"}},
            {"question":"Пустой заголовок","header":"","multiSelect":true}]})");
        QCOMPARE(event.requestId(), u"q1"_s);
        // The flag follows the lenient rules: multiSelect given as 1 is true, given as the string
        // true it is false. Options that are not an array leave an empty list, but the question
        // stays.
        const QList<AgentQuestion> expected{
            {u"Какую базу взять?"_s, u"База"_s, true,
             {{u"Postgres"_s, u"надёжно"_s}, {u"42"_s, std::nullopt}}},
            {u"42"_s, std::nullopt, false, {}},
            {u"Пустой заголовок"_s, QString(), true, {}},
        };
        QCOMPARE(event.questions(), expected);
        // The header serves as the id, and the question's text takes its place only when there is
        // no header, as in the second entry.
        QCOMPARE(expected[0].id(), u"База"_s);
        QCOMPARE(expected[1].id(), u"42"_s);
        QCOMPARE(expected[2].id(), QString()); // an empty header is still the id
        QCOMPARE(expected[0].options[0].id(), u"Postgres"_s);

        // A single question outside an array is not picked up.
        QVERIFY(eventWith(R"({"questions":{"question":"a"}})").questions().isEmpty());
        // With the header unchanged, another question text does not change the id, so two
        // questions with the same header share one.
        AgentQuestion sameHeader = expected[0];
        sameHeader.question = u"Другой текст"_s;
        QCOMPARE(sameHeader.id(), expected[0].id());
    }

    void pendingValuesCompareAllFields()
    {
        const QDateTime asked(QDate(2026, 3, 1), QTime(10, 0), QTimeZone::utc());
        const PendingPermission a{u"r1"_s, u"Bash"_s, ToolDisplay{ToolKind::bash, u"rm"_s, QString()},
                                  json::decode<JSONValue>(parseJson(R"({"command":"rm -rf build"})")), asked};
        PendingPermission b = a;
        QCOMPARE(a, b);
        b.askedAt = asked.addMSecs(1);
        // Comparing only the ids would miss this: the request is the same r1 and just its time has
        // moved.
        QVERIFY(a != b);
        b = a;
        // The tool's input counts too, so a request can't pass for another one that would run a
        // different command.
        b.input = json::decode<JSONValue>(parseJson(R"({"command":"rm -rf /"})"));
        QVERIFY(a != b);
        QCOMPARE(a.id(), u"r1"_s);
        const PendingQuestion q{u"q1"_s, {AgentQuestion{u"Да?"_s, std::nullopt, false, {}}}};
        QCOMPARE(q.id(), u"q1"_s);
        // The extra parentheses are needed because the macro would take the comma in the braces as
        // the end of its argument.
        QVERIFY(q != (PendingQuestion{u"q1"_s, {}}));
    }

    // Each id is looked up in both lists of a catalogue, and the two treat an unlisted id
    // differently: a model gets a general name, an effort shows the id itself.
    void catalogueNames_data()
    {
        QTest::addColumn<QByteArray>("catalogue");
        QTest::addColumn<std::optional<QString>>("id");
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("effort");
        // The list has opus twice and an entry with an empty id among both models and efforts, for
        // the rows that test duplicates and unlisted ids.
        const QByteArray full = R"({"defaults":{"model":"sonnet","effort":"medium"},"owner":"me",
            "models":[{"id":"opus","name":"Opus"},{"id":"sonnet","name":"Sonnet"},{"id":"opus","name":"Opus 2"},
                      {"id":"","name":"Авто"}],
            "efforts":[{"id":"high","name":"Глубоко"},{"id":"medium","name":"Средне"},{"id":"","name":"Пусто"}]})";
        // The defaults name an entry that neither list holds, and only the efforts have an entry
        // with an empty id.
        const QByteArray sparse = R"({"defaults":{"model":"gone","effort":"gone"},
            "models":[{"id":"opus","name":"Opus"}],"efforts":[{"id":"","name":"Пусто"}]})";
        QTest::newRow("absent names default") << full << std::optional<QString>() << u"Sonnet"_s << u"Средне"_s;
        // An empty id means the default just as a missing one does, so the entry with the empty id
        // is not what gets shown: sonnet leads to Sonnet.
        QTest::newRow("empty names default") << full << std::optional(QString()) << u"Sonnet"_s << u"Средне"_s;
        // The first of the two opus entries gives the name. Among the efforts there is no opus, so
        // the id comes back unchanged.
        QTest::newRow("listed twice: first") << full << std::optional(u"opus"_s) << u"Opus"_s << u"opus"_s;
        // An unlisted model takes the name of the entry with the empty id. For efforts that entry
        // is passed over and haiku itself is returned.
        QTest::newRow("unlisted: empty-id entry / id") << full << std::optional(u"haiku"_s) << u"Авто"_s << u"haiku"_s;
        QTest::newRow("unlisted, no empty entry") << sparse << std::optional(u"haiku"_s) << u"по умолчанию"_s
                                                  << u"haiku"_s;
        // The default is followed first and then fails to match: the model falls back to the
        // general wording, while the effort shows gone, the id of the default.
        QTest::newRow("default unlisted") << sparse << std::optional<QString>() << u"по умолчанию"_s << u"gone"_s;
    }

    void catalogueNames()
    {
        QFETCH(QByteArray, catalogue);
        QFETCH(std::optional<QString>, id);
        QFETCH(QString, model);
        QFETCH(QString, effort);
        const auto decoded = json::decode<ModelCatalogue>(parseJson(catalogue));
        QCOMPARE(decoded.displayNameForModel(id), model);
        QCOMPARE(decoded.displayNameForEffort(id), effort);
    }

    void catalogueDecode()
    {
        const auto empty = json::decode<ModelCatalogue>(
            parseJson(R"({"defaults":{"model":"","effort":""},"models":[],"efforts":[]})"));
        // Empty lists are valid and the owner may be missing, unlike the lists themselves, whose
        // absence fails below.
        QVERIFY(empty.models.isEmpty() && !empty.owner);
        QCOMPARE(decodeFailure<ModelCatalogue>(parseJson(R"({"defaults":{"model":"a","effort":"b"},"models":[]})")),
                 u"efforts: missing"_s);
        // The path leads into the nested object, so the message tells a default effort from the
        // list of efforts.
        QCOMPARE(decodeFailure<ModelCatalogue>(parseJson(R"({"defaults":{"model":"a"},"models":[],"efforts":[]})")),
                 u"defaults.effort: missing"_s);
    }

    // What remains is 1 minus the utilization, with a floor of 0 but no upper limit: 1.2 gives 0
    // and not -0.2, while -0.5 gives 1.5.
    void usageRemaining_data()
    {
        QTest::addColumn<double>("utilization");
        QTest::addColumn<double>("remaining");
        QTest::newRow("quarter") << 0.25 << 0.75;
        QTest::newRow("over") << 1.2 << 0.0;
        QTest::newRow("none") << 0.0 << 1.0;
        QTest::newRow("negative") << -0.5 << 1.5;
        // NaN must end as 0, which depends on how the floor is written: std::max(0.0, x) gives 0
        // for NaN, but std::max(x, 0.0) would pass the NaN on.
        QTest::newRow("nan") << qQNaN() << 0.0;
    }

    void usageRemaining()
    {
        QFETCH(double, utilization);
        QFETCH(double, remaining);
        QCOMPARE(UsageWindow(utilization, 0, u"ok"_s).remaining(), remaining);
    }

    // The binding window is the one with less remaining, and a tie goes to the five-hour window.
    void usageBinding_data()
    {
        QTest::addColumn<std::optional<double>>("fiveHour");
        QTest::addColumn<std::optional<double>>("sevenDay");
        QTest::addColumn<QString>("binding");
        QTest::newRow("seven day tighter") << std::optional(0.5) << std::optional(0.9) << u"seven"_s;
        QTest::newRow("tie") << std::optional(0.9) << std::optional(0.9) << u"five"_s;
        // Both have 0 remaining once the floor is applied, so this is a tie although the
        // utilizations differ.
        QTest::newRow("both exhausted") << std::optional(1.3) << std::optional(1.0) << u"five"_s;
        QTest::newRow("five hour tighter") << std::optional(0.8) << std::optional(0.2) << u"five"_s;
        // A window that stands alone is binding however little of it is used.
        QTest::newRow("no five hour") << std::optional<double>() << std::optional(0.1) << u"seven"_s;
        QTest::newRow("no seven day") << std::optional(0.1) << std::optional<double>() << u"five"_s;
        QTest::newRow("neither") << std::optional<double>() << std::optional<double>() << QString();
    }

    void usageBinding()
    {
        QFETCH(std::optional<double>, fiveHour);
        QFETCH(std::optional<double>, sevenDay);
        QFETCH(QString, binding);
        UsageSnapshot snapshot;
        // The status serves as a label here, so the check below can tell which window was
        // returned. A window missing from the row stays unset in the snapshot.
        if (fiveHour)
            snapshot.fiveHour = UsageWindow{*fiveHour, 1, u"five"_s};
        if (sevenDay)
            snapshot.sevenDay = UsageWindow{*sevenDay, 2, u"seven"_s};
        const std::optional<UsageWindow> result = snapshot.binding();
        // An empty string stands for no window at all, which works because both labels are
        // non-empty.
        QCOMPARE(result ? result->status : QString(), binding);
    }

    void usageDecode()
    {
        const auto snapshot = json::decode<UsageSnapshot>(parseJson(
            R"({"fiveHour":{"utilization":0.4,"resetAt":1500,"status":"allowed"},"sevenDay":null,
                "representativeClaim":"five_hour","measuredAt":1700000000000})"));
        // The reset time is in milliseconds since 1970, as in events: 1500 is 00:00:01.500 UTC.
        QCOMPARE(snapshot.fiveHour->resetDate(), QDateTime(QDate(1970, 1, 1), QTime(0, 0, 1, 500), QTimeZone::utc()));
        QVERIFY(!snapshot.sevenDay && !snapshot.subscriptionType);
        // Only measuredAt is required; with neither window present there is nothing to bind, and
        // binding() must cope with that.
        QVERIFY(json::decode<UsageSnapshot>(parseJson(R"({"measuredAt":1})")).binding() == std::nullopt);
        QCOMPARE(decodeFailure<UsageSnapshot>(parseJson(R"({"fiveHour":{"utilization":0.4,"resetAt":1,"status":"a"}})")),
                 u"measuredAt: missing"_s);
        // Decoding a window is strict: a text is refused where a number is due, unlike in the
        // event's number readers, which accept digit strings.
        QCOMPARE(decodeFailure<UsageSnapshot>(
                     parseJson(R"({"sevenDay":{"utilization":"40%","resetAt":1,"status":"a"},"measuredAt":1})")),
                 u"sevenDay.utilization: expected a number"_s);
    }
};

QTEST_GUILESS_MAIN(tst_RelayModels)
#include "tst_relay_models.moc"
