// The demo console as the client meets it: every chat it lists opens with its history, a prompt
// gets the scripted agent's live turn, and the routes behind the composer, the explorer, the plan
// and the second factor answer what the client reads.
#include "ZuvexCore/Cabinet/AttachmentAPI.h"
#include "ZuvexCore/Cabinet/BillingAPI.h"
#include "ZuvexCore/Cabinet/ExplorerAPI.h"
#include "ZuvexCore/Cabinet/ProjectAdminAPI.h"
#include "ZuvexCore/Cabinet/ProjectChatsAPI.h"
#include "ZuvexCore/Live/SessionController.h"
#include "ZuvexCore/Relay/RelayAPI.h"
#include "ZuvexCore/Relay/RelayError.h"
#include "ZuvexCore/Relay/UrlSession.h"
#include "ZuvexCore/Support/Clock.h"
#include "support/TestSupport.h"
#include "tools/console/DemoConsole.h"
#include "tools/console/DemoFixture.h"
#include "tools/console/TestConsole.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QSet>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using zuvex::console::DemoConsole;
using zuvex::console::TestConsole;

namespace zuvex {

namespace {

const QString kOtp = u"424242"_s;

//! The demo console as `zuvex-console --demo --otp 424242` serves it, with the agent's steps
//! back to back, and a client signed in through the second factor.
struct Fixture
{
    Fixture()
    {
        port = console.start();
        Q_ASSERT(port != 0);
        console.setPassword(u"demo-password"_s);
        demo = DemoConsole::install(console, {kOtp, {0, 0, 14}});
        api = std::make_unique<RelayAPI>(*RelayEndpoint::fromAddress(console.baseUrl()), std::nullopt, &urlSession);
        token = test::await(api->login(u"demo-password"_s, u"Тест"_s, kOtp, false)).token;
    }
    ~Fixture()
    {
        controllers.clear();
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        clock.advance(120s);
        QCoreApplication::processEvents();
    }

    //! A controller for the chat, started, with its history in and its stream open.
    SessionController* open(const RelaySession& session)
    {
        controllers.push_back(std::make_unique<SessionController>(
            session, RelayCredentials{*RelayEndpoint::fromAddress(console.baseUrl()), token, u"dev"_s}, &urlSession,
            &clock));
        SessionController* c = controllers.back().get();
        c->start();
        if (!QTest::qWaitFor([&] { return c->loaded() && console.webSocketCount(session.id) >= 1; }, 5000))
            return nullptr;
        return c;
    }

    TestConsole console;
    quint16 port = 0;
    FakeClock clock;
    UrlSession urlSession{{15s, 45s}, &clock};
    std::unique_ptr<DemoConsole> demo;
    std::unique_ptr<RelayAPI> api;
    QString token;
    std::vector<std::unique_ptr<SessionController>> controllers;
};

bool hasKind(const QList<FeedRow>& rows, FeedRow::Kind kind)
{
    return std::any_of(rows.cbegin(), rows.cend(), [kind](const FeedRow& row) { return row.kind() == kind; });
}

QString assistantText(const QList<FeedRow>& rows)
{
    QString out;
    for (const FeedRow& row : rows)
        if (const auto* a = row.as<FeedRow::Assistant>())
            out += a->text + u'\n';
    return out;
}

} // namespace

class TestDemoConsole : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each chat of the demo's data, found as the sidebar finds it and opened as a tab opens it.
    void everyChatOpensWithItsHistory_data()
    {
        QTest::addColumn<QString>("project");
        QTest::addColumn<QString>("chat");
        for (const QJsonValue& p : console::demo::fixture().value("projects"_L1).toArray()) {
            const QString project = p["project"_L1]["id"_L1].toString();
            for (const QJsonValue& c : p["chats"_L1].toArray())
                QTest::newRow(qPrintable(c["id"_L1].toString())) << project << c["id"_L1].toString();
        }
    }
    void everyChatOpensWithItsHistory()
    {
        QFETCH(QString, project);
        QFETCH(QString, chat);
        Fixture f;
        const QList<ChatSummary> listed = test::await(ProjectChatsAPI::chats(*f.api, project));
        QVERIFY(std::any_of(listed.cbegin(), listed.cend(), [&](const ChatSummary& c) { return c.id == chat; }));
        const RelaySession session = test::await(ProjectChatsAPI::openChat(*f.api, project, chat));
        QCOMPARE(session.id, chat);
        // The composer names the model the chat runs on, and its menu ticks that one.
        const ModelCatalogue catalogue = test::await(f.api->catalogue());
        QVERIFY(session.model && !session.model->isEmpty());
        QVERIFY(std::any_of(catalogue.models.cbegin(), catalogue.models.cend(),
                            [&](const ModelOption& m) { return m.id == *session.model; }));

        SessionController* c = f.open(session);
        QVERIFY(c);
        QVERIFY(!c->rows().isEmpty());
        QCOMPARE(c->feed()->cursor(), session.lastSeq);
        QCOMPARE(c->lastError(), std::nullopt);
        // A question the history answered stays answered.
        QVERIFY(!c->pendingQuestion());
        // The same chat reached by its id, as a search hit or the activity opens it.
        QCOMPARE(test::await(f.api->session(chat)).id, chat);
    }

    // Together the demo's chats show every kind of row, sub-agents nested in sub-agents, a context
    // gauge near its end and a request waiting for the owner.
    void demoShowsTheRichRows()
    {
        Fixture f;
        QSet<FeedRow::Kind> kinds;
        int maxDepth = -1;
        int maxPercent = 0;
        int longestOutput = 0;
        int waiting = 0;
        for (const RelayProject& project : test::await(f.api->projects())) {
            for (const ChatSummary& chat : test::await(ProjectChatsAPI::chats(*f.api, project.id))) {
                SessionController* c = f.open(test::await(ProjectChatsAPI::openChat(*f.api, project.id, chat.id)));
                QVERIFY(c);
                for (const FeedRow& row : c->rows()) {
                    kinds.insert(row.kind());
                    if (const auto* tool = row.as<ToolRow>())
                        longestOutput = std::max(longestOutput, int(tool->output->count(u'\n')));
                }
                for (const SubagentRun& run : c->agents())
                    maxDepth = std::max(maxDepth, int(run.depth));
                if (c->context())
                    maxPercent = std::max(maxPercent, int(c->context()->percent()));
                waiting += int(c->pendingPermissions().size());
            }
        }
        QCOMPARE(kinds.size(), 6);
        QVERIFY(maxDepth >= 1);
        QVERIFY2(maxPercent >= 80, qPrintable(QString::number(maxPercent)));
        QVERIFY2(longestOutput >= 100, qPrintable(QString::number(longestOutput)));
        QVERIFY(waiting >= 1);
    }

    // A prompt gets the scripted turn live: thinking and text typed out, a tool call with output,
    // a sub-agent, then a permission request and a question, each answered as the panels answer.
    void promptGetsTheScriptedTurn_data()
    {
        QTest::addColumn<PermissionDecision>("decision");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("afterDecision");
        QTest::newRow("allowed") << PermissionDecision::allow << u"Выложить"_s << u"LoginForm.tsx"_s;
        QTest::newRow("denied") << PermissionDecision::deny << u"Пока нет"_s << u"Хорошо, поле не трогаю."_s;
    }
    void promptGetsTheScriptedTurn()
    {
        QFETCH(PermissionDecision, decision);
        QFETCH(QString, answer);
        QFETCH(QString, afterDecision);
        Fixture f;
        const RelaySession session = test::await(f.api->createSession(u"zuvex"_s, u"Проба"_s));
        SessionController* c = f.open(session);
        QVERIFY(c);
        bool streamed = false;
        connect(c->feed(), &SessionFeed::rowsAppended, c, [&](qsizetype first, qsizetype count) {
            for (qsizetype i = first; i < first + count; ++i)
                if (const auto* t = c->rows()[i].as<FeedRow::Thinking>())
                    streamed = streamed || t->isStreaming;
        });

        QVERIFY(test::await(c->send(u"Проверь форму входа"_s)));
        QVERIFY(QTest::qWaitFor([&] { return !c->pendingPermissions().isEmpty(); }, 5000));
        QVERIFY(streamed);
        QCOMPARE(c->state(), SessionState::waitingPermission);
        // The thinking names the prompt it works on.
        QVERIFY(std::any_of(c->rows().cbegin(), c->rows().cend(), [](const FeedRow& row) {
            const auto* t = row.as<FeedRow::Thinking>();
            return t && !t->isStreaming && t->text.contains(u"«Проверь форму входа»"_s);
        }));
        QVERIFY(hasKind(c->rows(), FeedRow::Kind::tool));
        QCOMPARE(c->agents().size(), 1);
        QCOMPARE(c->agents().first().status, SubagentRun::Status::done);
        QVERIFY(!c->childRows(c->agents().first().id).isEmpty());

        test::await(c->decidePermission(c->pendingPermissions().first(), decision));
        QVERIFY(QTest::qWaitFor([&] { return c->pendingQuestion().has_value(); }, 5000));
        const QString before = assistantText(c->rows());
        bool decided = before.contains(afterDecision);
        for (const FeedRow& row : c->rows())
            if (const auto* tool = row.as<ToolRow>(); tool && tool->name == u"Edit"_s)
                decided = decided || (tool->output && tool->display && tool->display->title == afterDecision);
        QVERIFY2(decided, qPrintable(before));

        test::await(c->answerQuestion(*c->pendingQuestion(), answer));
        QVERIFY(QTest::qWaitFor([&] { return c->rows().last().kind() == FeedRow::Kind::result; }, 5000));
        QCOMPARE(c->state(), SessionState::idle);
        QVERIFY(assistantText(c->rows()).contains(u"«"_s + answer + u"»"_s));
        QVERIFY(c->context() && c->context()->percent() >= 70);

        // Opened afresh, as after a restart, the chat waits for nothing.
        const qsizetype rows = c->rows().size();
        SessionController* again = f.open(test::await(f.api->session(session.id)));
        QVERIFY(again);
        QCOMPARE(again->rows().size(), rows);
        QVERIFY(again->pendingPermissions().isEmpty());
        QVERIFY(!again->pendingQuestion());
        QCOMPARE(again->state(), SessionState::idle);
    }

    // Stopped while it waits for a permission, the turn ends at once and asks nothing more.
    void interruptEndsTheTurn()
    {
        Fixture f;
        SessionController* c = f.open(test::await(ProjectChatsAPI::openChat(*f.api, u"zuvex"_s, u"c-old"_s)));
        QVERIFY(c);
        QVERIFY(test::await(c->send(u"Ещё раз"_s)));
        QVERIFY(QTest::qWaitFor([&] { return !c->pendingPermissions().isEmpty(); }, 5000));
        test::await(c->interrupt());
        QVERIFY(QTest::qWaitFor([&] { return c->state() == SessionState::idle; }, 5000));
        QCOMPARE(c->rows().last().kind(), FeedRow::Kind::result);
        QVERIFY(c->pendingPermissions().isEmpty());
        QTest::qWait(50);
        QCOMPARE(c->rows().last().kind(), FeedRow::Kind::result);
        QVERIFY(!c->pendingQuestion());
    }

    // The request a demo chat's history leaves open is finished once the owner decides it.
    void openRequestOfTheHistoryFinishes()
    {
        Fixture f;
        SessionController* c = f.open(test::await(ProjectChatsAPI::openChat(*f.api, u"shop"_s, u"c-cart"_s)));
        QVERIFY(c);
        QCOMPARE(c->pendingPermissions().size(), 1);
        test::await(c->decidePermission(c->pendingPermissions().first(), PermissionDecision::allow));
        QVERIFY(QTest::qWaitFor([&] { return c->rows().last().kind() == FeedRow::Kind::result; }, 5000));
        QCOMPARE(c->state(), SessionState::idle);
        QVERIFY(c->pendingPermissions().isEmpty());
    }

    // The routes behind the composer's files, its task and model menus, a new project's explorer
    // and the plan section.
    void composerExplorerAndPlanRoutes()
    {
        Fixture f;
        const RelaySession chat = test::await(ProjectChatsAPI::openChat(*f.api, u"zuvex"_s, u"s-login"_s));

        const AttachmentAPI::AttachedFile file =
            test::await(AttachmentAPI::attachFile(*f.api, chat.id, u"отчёт 1.txt"_s, "abc"_ba, {}));
        QCOMPARE(file.name, u"отчёт 1.txt"_s);
        QCOMPARE(file.size, 3);
        QVERIFY(file.file.endsWith(u"/отчёт 1.txt"_s));
        QVERIFY(!test::await(AttachmentAPI::attachImage(*f.api, chat.id, u"снимок.png"_s, "png"_ba)).isEmpty());
        QVERIFY_THROWS_EXCEPTION(RelayError, test::await(AttachmentAPI::attachFile(*f.api, chat.id, u"../x"_s, "a"_ba, {})));

        test::await(ProjectChatsAPI::createTask(*f.api, u"zuvex"_s, chat.title.value_or(QString()), u"проверить на телефоне"_s, chat.id));
        const QList<ProjectTask> tasks = test::await(ProjectChatsAPI::tasks(*f.api, u"zuvex"_s));
        QVERIFY(std::any_of(tasks.cbegin(), tasks.cend(), [&](const ProjectTask& t) {
            return t.chats == QList<QString>{chat.id} && t.remaining == u"проверить на телефоне"_s && !t.isDone();
        }));

        test::await(f.api->setModel(chat.id, u"opus"_s));
        QCOMPARE(test::await(f.api->session(chat.id)).model, std::optional<QString>(u"opus"_s));

        test::await(ProjectAdminAPI::createProject(*f.api, u"Новый"_s, std::nullopt));
        QVERIFY(test::await(ExplorerAPI::tree(*f.api, u"Новый"_s, QString())).isEmpty());
        QVERIFY(!test::await(ExplorerAPI::git(*f.api, u"Новый"_s)).isGit);
        QVERIFY_THROWS_EXCEPTION(RelayError, test::await(ExplorerAPI::tree(*f.api, u"нет-такого"_s, QString())));

        const std::optional<BillingStatus> billing = test::await(BillingAPI::billing(*f.api));
        QVERIFY(billing && billing->plan && billing->paidUntil);
        QVERIFY(billing->daysLeft && *billing->daysLeft > 0);
        QCOMPARE(billing->state().level, BillingStatus::Level::calm);
    }

    // Without the code the sign-in asks for the second factor; a wrong code is refused.
    void signInNeedsTheSecondFactor()
    {
        Fixture f;
        RelayAPI fresh(*RelayEndpoint::fromAddress(f.console.baseUrl()), std::nullopt, &f.urlSession);
        for (const std::optional<QString>& otp : {std::optional<QString>(), std::optional<QString>(u"000000"_s)}) {
            try {
                test::await(fresh.login(u"demo-password"_s, u"Тест"_s, otp, false));
                QFAIL("signed in without the code");
            } catch (const RelayError& e) {
                QCOMPARE(e.kind(), otp ? RelayError::Case::server : RelayError::Case::otpRequired);
                if (otp)
                    QCOMPARE(e.text(), u"Код не подошёл — возьмите свежий"_s);
            }
        }
    }
};

} // namespace zuvex

QTEST_GUILESS_MAIN(zuvex::TestDemoConsole)
#include "tst_demo_console.moc"
