/*
 * Checks the map of a chat's sub-agents, the pages with their feeds and the sheet that holds both.
 * The table-driven tests call the text, tone, indent, page and path helpers directly, on runs that
 * runOf builds backwards from the current time. The live tests build a Fixture, call startLive,
 * then push events into the console's log; these travel to the controller's feed, and the open
 * sheet and the main chat feed are compared with what was sent. Each push waits until the feed's
 * cursor has passed the event, so the checks after it can read the widgets at once. The last test
 * saves pictures instead of comparing values.
 */
#include "App/Kit/FeedView.h"
#include "App/Kit/PulseDot.h"
#include "App/Kit/Theme.h"
#include "App/Platform/Preferences.h"
#include "App/Session/AgentFeedModel.h"
#include "App/Session/AgentFeedView.h"
#include "App/Session/AgentMapView.h"
#include "App/Session/AgentText.h"
#include "App/Session/AgentsSheet.h"
#include "App/Session/AgentsSheetText.h"
#include "App/Session/ChatFeed.h"
#include "App/Session/FeedRowPainters.h"
#include "App/Session/SessionFeedModel.h"
#include "ZuvexCore/Live/SessionController.h"
#include "ZuvexCore/Relay/UrlSession.h"
#include "ZuvexCore/Support/Clock.h"
#include "support/Shots.h"
#include "tools/console/ScriptedChat.h"
#include "tools/console/TestConsole.h"
#include "support/LookScope.h"

#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>

#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using zuvex::console::ScriptedChat;
using zuvex::console::TestConsole;

// Lets a status travel in a QVariant, which is how the addColumn tables hand it to QFETCH. The
// macro specialises a global Qt template, so it has to stay outside the zuvex namespace and ahead
// of the first table that uses the type.
Q_DECLARE_METATYPE(zuvex::SubagentRun::Status)

namespace zuvex {

namespace {

const QString kChat = ScriptedChat::sessionId;

// Reads the wall clock, not the fixture's FakeClock, so advancing that clock does not shift event
// times. A double holds the value exactly, since milliseconds since 1970 stay far below 2^53.
double nowMs()
{
    return double(QDateTime::currentMSecsSinceEpoch());
}

// Wraps a payload in the envelope shared by all events here. It carries no sequence number: the
// console's answer to appendEvent supplies that, and Fixture::append returns it.
QJsonObject ev(const char* type, QJsonObject payload)
{
    return QJsonObject{{u"type"_s, QString::fromLatin1(type)}, {u"payload"_s, payload}, {u"ts"_s, nowMs()}};
}

// The call that starts a sub-agent. `id` becomes the run's id and the id of its card's row, so it
// must be unique within a test. With `parent` set, the call belongs to that agent's feed and
// starts a nested one.
QJsonObject agentCall(const QString& id, const QString& description, const QString& prompt = {},
                      const QString& parent = {})
{
    QJsonObject input{{u"description"_s, description}, {u"subagent_type"_s, u"explorer"_s}};
    // An empty prompt or parent leaves its key out altogether, so the event looks like one that
    // never had the field rather than one with an empty string.
    if (!prompt.isEmpty())
        input.insert(u"prompt"_s, prompt);
    QJsonObject payload{{u"name"_s, u"Agent"_s}, {u"toolUseId"_s, id}, {u"input"_s, input}};
    if (!parent.isEmpty())
        payload.insert(u"parentToolUseId"_s, parent);
    return ev("tool_use", payload);
}

// A line of text said by the agent `parent`. The parent id is what sends it to that agent's page;
// without it the text would belong to the chat itself.
QJsonObject childText(const QString& parent, const QString& text)
{
    return ev("text", {{u"text"_s, text}, {u"parentToolUseId"_s, parent}});
}

// Ends the agent started by agentCall with the same `id`. The content becomes the report at the
// end of its page, and it does not count among the agent's child rows.
QJsonObject agentDone(const QString& id, const QString& report)
{
    return ev("tool_result", {{u"toolUseId"_s, id}, {u"content"_s, report},
                              {u"agent"_s, QJsonObject{{u"status"_s, u"completed"_s}}}});
}

// The model set here is what the map's main row is expected to begin with in theMapFollowsTheChat.
RelaySession scriptedSession()
{
    RelaySession s;
    s.id = kChat;
    s.projectId = ScriptedChat::projectId;
    s.title = u"Пароль с пробелом в форме входа"_s;
    s.model = u"opus"_s;
    return s;
}

// A run last heard from `quietSeconds` ago and started 30 seconds before that: with 3700 it began
// 3730 seconds ago. The id is made of status and quiet time only, so runs that agree in both share
// an id, as the long lists in headerText do.
SubagentRun runOf(SubagentRun::Status status, qint64 quietSeconds = 0, qint64 depth = 0)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    SubagentRun run;
    run.id = u"toolu-"_s + QString::number(int(status)) + u'-' + QString::number(quietSeconds);
    run.title = u"Проверить другие формы"_s;
    run.agentType = u"explorer"_s;
    run.status = status;
    run.depth = depth;
    run.startedAt = now.addSecs(-quietSeconds - 30);
    run.lastActivity = now.addSecs(-quietSeconds);
    // isOpen is asked only after the status is set, and the end time copies lastActivity, so both
    // assignments must stay above this line. Open runs get no end time.
    if (!run.isOpen())
        run.finishedAt = run.lastActivity;
    return run;
}

//! The scripted chat live on the test console, its main feed on a stand-in chat screen.
struct Fixture
{
    // The console has to be started before the controller is built, because its base URL goes into
    // the credentials. The controller is only created here; nothing is loaded until startLive.
    Fixture()
    {
        port = console.start();
        Q_ASSERT(port != 0);
        ScriptedChat::install(console);
        controller = std::make_unique<SessionController>(
            scriptedSession(), RelayCredentials{RelayEndpoint(QUrl(console.baseUrl())), u"tok-1"_s, u"dev-1"_s},
            &urlSession, &clock);
        preferences = Preferences::inMemory();
        screen = std::make_unique<QWidget>();
        screen->resize(900, 700);
        mainFeed = new ChatFeed(controller->feed(), preferences.get(), std::nullopt, screen.get());
        mainFeed->resize(900, 700);
        screen->show();
    }
    // Takes things down from the outside in: the screen goes first, because its feed widget reads
    // the controller's feed, then the controller. The event loop then gets several turns to finish
    // what they left queued.
    ~Fixture()
    {
        screen.reset();
        controller.reset();
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        // Moves the fake clock past both the 15 and the 45 seconds given to the UrlSession, so
        // timers waiting on it fall due while the clock, the session and the console still exist.
        clock.advance(120s);
        QCoreApplication::processEvents();
    }

    // Waits for both halves of the connection: the chat loaded on the client and exactly one web
    // socket seen by the console. Returns false when that takes longer than qWaitFor's default of
    // five seconds, so callers wrap it in QVERIFY.
    bool startLive()
    {
        controller->start();
        return QTest::qWaitFor([&] { return controller->loaded() && console.webSocketCount(kChat) == 1; });
    }
    // Returns as soon as the console has logged the event, without waiting for the client. Use it
    // alone to leave events in flight, and push when the next check depends on the event.
    qint64 append(QJsonObject e) { return console.appendEvent(kChat, std::move(e)).value("seq"_L1).toInteger(); }
    bool reached(qint64 seq)
    {
        // Compares with >= because the cursor may already be past `seq` when several events arrive
        // together. Reaching the last of a batch therefore covers the earlier ones.
        return QTest::qWaitFor([&] { return controller->feed()->cursor() >= seq; });
    }
    bool push(QJsonObject e) { return reached(append(std::move(e))); }
    // An empty path opens the map, a path of ids opens the last one's feed. `sheet` is filled in
    // by present, so tests can also watch it through the fixture. Gives null if the window is not
    // exposed in time.
    AgentsSheet* open(QStringList path)
    {
        AgentsSheet* shown = AgentsSheet::present(sheet, controller.get(), AgentsRoute::make(std::move(path)),
                                                  preferences.get(), screen.get());
        return QTest::qWaitForWindowExposed(shown) ? shown : nullptr;
    }

    // Members are destroyed in reverse order, so the order is part of the design: urlSession holds
    // the address of clock, and the controller holds both, hence each stands below what it points
    // to. The console comes first and outlives them all.
    TestConsole console;
    quint16 port = 0;
    FakeClock clock;
    UrlSession urlSession{{15s, 45s}, &clock};
    std::unique_ptr<SessionController> controller;
    std::unique_ptr<Preferences> preferences;
    std::unique_ptr<QWidget> screen;
    // Owned by `screen` through the Qt parent, so it must not be deleted here or used once the
    // screen is gone.
    ChatFeed* mainFeed = nullptr;
    // Turns null by itself when the sheet is destroyed. The tests rely on this to tell a sheet
    // that was closed and deleted from one that is merely hidden.
    QPointer<AgentsSheet> sheet;
};

//! The ids of an agent page's feed rows, without the page's own rows.
QStringList feedRowIds(AgentFeedView* page)
{
    QStringList out;
    for (qsizetype i = 0; i < page->model()->count(); ++i)
        if (page->model()->part(i) == AgentFeedModel::Part::row)
            out.append(page->model()->rowId(i));
    return out;
}

// The kinds of rows on a page from top to bottom, with equal neighbours merged: header, row, row,
// report gives header, row, report. Tests can thus check the layout without knowing how many rows
// arrived.
QList<AgentFeedModel::Part> parts(AgentFeedView* page)
{
    QList<AgentFeedModel::Part> out;
    for (qsizetype i = 0; i < page->model()->count(); ++i)
        if (out.isEmpty() || out.last() != page->model()->part(i))
            out.append(page->model()->part(i));
    return out;
}

// Clicks at `at`, measured from the row's top left corner. rowRect is in content coordinates, so
// the scroll offset is taken off to reach the viewport: a row at 500 with the view scrolled by 300
// and at.y 10 is clicked at 210. The row must be scrolled into view first.
void clickRow(FeedView* view, qsizetype row, QPointF at)
{
    const QRectF rect = view->rowRect(row);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      QPoint(int(rect.left() + at.x()), int(rect.top() - view->scrollOffset() + at.y())));
}

} // namespace

// Qt Test runs each private slot as a test, and a slot named with _data fills the table for the
// slot of the same name. Every live test builds its own Fixture, so no events or sheets carry over
// between them.
class TestAgentsSheet : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // ---- what the map says

    void headerText_data()
    {
        QTest::addColumn<QList<int>>("statuses"); // -1: running but quiet for over an hour
        QTest::addColumn<QString>("expected");
        const int running = int(SubagentRun::Status::running);
        const int background = int(SubagentRun::Status::background);
        const int done = int(SubagentRun::Status::done);
        const int failed = int(SubagentRun::Status::failed);
        const int stopped = int(SubagentRun::Status::stopped);
        // The parentheses matter: QList<int>{n, status} would be a list of two numbers instead of
        // n copies of the status.
        const auto times = [](int n, int status) { return QList<int>(n, status); };
        // An empty chat counts as one where all have finished, because the second part depends
        // only on whether anything is working.
        QTest::newRow("none") << QList<int>{} << u"0 агентов · все закончили · нажмите, чтобы открыть"_s;
        QTest::newRow("one finished") << QList<int>{done} << u"1 агент · все закончили · нажмите, чтобы открыть"_s;
        QTest::newRow("two working") << QList<int>{running, background}
                                     << u"2 агента · работает 2 · нажмите, чтобы открыть"_s;
        QTest::newRow("ended ones do not work") << QList<int>{done, failed, stopped, running}
                                                << u"4 агента · работает 1 · нажмите, чтобы открыть"_s;
        QTest::newRow("a quiet one does not work") << QList<int>{-1, done}
                                                   << u"2 агента · все закончили · нажмите, чтобы открыть"_s;
        QTest::newRow("5") << times(5, done) << u"5 агентов · все закончили · нажмите, чтобы открыть"_s;
        // Russian picks the noun form by the last digits: 1 takes "агент", 2 to 4 take "агента",
        // the rest "агентов". Numbers ending in 11 to 14 are the exception and take "агентов",
        // which is why 11 differs from 21 and 12 from 22.
        for (int n : {11, 12, 13, 14})
            QTest::addRow("%d", n) << times(n, done)
                                   << QString::number(n) + u" агентов · все закончили · нажмите, чтобы открыть"_s;
        QTest::newRow("21") << times(21, done) << u"21 агент · все закончили · нажмите, чтобы открыть"_s;
        QTest::newRow("22") << times(22, running) << u"22 агента · работает 22 · нажмите, чтобы открыть"_s;
        // 111 ends in 1 but also in 11, so it catches a rule that excludes only the number 11
        // itself and not its last two digits.
        QTest::newRow("111") << times(111, done) << u"111 агентов · все закончили · нажмите, чтобы открыть"_s;
    }
    void headerText()
    {
        QFETCH(QList<int>, statuses);
        QFETCH(QString, expected);
        QList<SubagentRun> runs;
        // Negative numbers can serve as the mark for a quiet run only while no status has a
        // negative value. 3700 seconds is 100 past the hour; the other runs are active right now.
        for (int s : statuses)
            runs.append(s < 0 ? runOf(SubagentRun::Status::running, 3700) : runOf(SubagentRun::Status(s)));
        QCOMPARE(agentsHeaderText(runs, QDateTime::currentDateTimeUtc()), expected);
    }

    void mainAgentLine_data()
    {
        QTest::addColumn<QString>("model"); // "-": absent
        QTest::addColumn<qint64>("used"); // -1: no context figures
        QTest::addColumn<qint64>("window");
        QTest::addColumn<QString>("expected");
        QTest::newRow("nothing") << u"-"_s << qint64(-1) << qint64(0) << u"основной агент"_s;
        // A model that is present but empty must read the same as an absent one, otherwise the
        // line would come out blank.
        QTest::newRow("empty model") << QString() << qint64(-1) << qint64(0) << u"основной агент"_s;
        QTest::newRow("model") << u"opus"_s << qint64(-1) << qint64(0) << u"opus"_s;
        // 12400 of 200000 is 6.2 percent, shown as 6, and the count is shortened to thousands with
        // a decimal comma.
        QTest::newRow("context") << u"-"_s << qint64(12400) << qint64(200000)
                                 << u"12,4 тыс. токенов в контексте · 6%"_s;
        // Two edges at once: 999 is the largest count still written out in full, and 99.9 percent
        // is rounded up to 100 rather than cut to 99.
        QTest::newRow("both") << u"sonnet"_s << qint64(999) << qint64(1000)
                              << u"sonnet · 999 токенов в контексте · 100%"_s;
        // A window of zero gives 0 percent instead of a division by zero.
        QTest::newRow("no window") << u"-"_s << qint64(500) << qint64(0) << u"500 токенов в контексте · 0%"_s;
    }
    void mainAgentLine()
    {
        QFETCH(QString, model);
        QFETCH(qint64, used);
        QFETCH(qint64, window);
        QFETCH(QString, expected);
        // The table uses "-" for no model so that the empty string stays free to be tested as a
        // value of its own.
        const std::optional<QString> m = model == "-"_L1 ? std::nullopt : std::optional(model);
        const std::optional<ContextFill> c = used < 0 ? std::nullopt : std::optional(ContextFill{used, window});
        QCOMPARE(mainAgentText(m, c), expected);
    }

    void mapRowOfEachStatus_data()
    {
        QTest::addColumn<SubagentRun::Status>("status");
        QTest::addColumn<qint64>("quiet");
        QTest::addColumn<QString>("word");
        QTest::addColumn<int>("tone");
        QTest::addColumn<bool>("pulses");
        QTest::addColumn<bool>("accentBorder");
        using S = SubagentRun::Status;
        QTest::newRow("running") << S::running << qint64(5) << u"работает"_s << int(AgentTone::ok) << true << true;
        QTest::newRow("background") << S::background << qint64(5) << u"в фоне"_s << int(AgentTone::accent) << true
                                    << true;
        QTest::newRow("done") << S::done << qint64(5) << u"готово"_s << int(AgentTone::doneGrey) << false << false;
        // Two hours of silence do not turn a failed run into a silent one: the quiet rule concerns
        // only runs that are still open.
        QTest::newRow("failed, long ago") << S::failed << qint64(7200) << u"ошибка"_s << int(AgentTone::danger)
                                          << false << false;
        QTest::newRow("stopped") << S::stopped << qint64(5) << u"остановлен"_s << int(AgentTone::orange) << false
                                 << false;
        // This row and the 59 minute one below stand on either side of the hour after which an
        // open run counts as silent. A silent run changes its word and tone and loses both the
        // pulse and the accent border.
        QTest::newRow("running, quiet 61 min") << S::running << qint64(61 * 60) << u"нет вестей"_s
                                               << int(AgentTone::silent) << false << false;
        QTest::newRow("background, quiet 61 min") << S::background << qint64(61 * 60) << u"нет вестей"_s
                                                  << int(AgentTone::silent) << false << false;
        QTest::newRow("running, quiet 59 min") << S::running << qint64(59 * 60) << u"работает"_s << int(AgentTone::ok)
                                               << true << true;
    }
    void mapRowOfEachStatus()
    {
        QFETCH(SubagentRun::Status, status);
        QFETCH(qint64, quiet);
        QFETCH(QString, word);
        QFETCH(int, tone);
        QFETCH(bool, pulses);
        QFETCH(bool, accentBorder);
        QWidget host;
        test::useLook(Appearance::dark);
        // The run's times and the `now` below come from separate clock readings. The quiet times
        // keep a minute away from the hour, so a small delay between the readings cannot change
        // the outcome.
        const SubagentRun run = runOf(status, quiet);
        AgentMapRow row(run, &host);
        const QDateTime now = QDateTime::currentDateTimeUtc();
        QCOMPARE(row.accessibleName(), run.title + u", "_s + word);
        QCOMPARE(AgentCard::accentBorder(run, now), accentBorder);
        const auto* dot = row.findChild<PulseDot*>();
        QVERIFY(dot);
        QCOMPARE(dot->alive(), pulses);
        // The expected colour is worked out from the host's palette, the one the row inherits as
        // its child, so the check holds for whatever colours the appearance defines.
        QCOMPARE(dot->color(), FeedPaint::toneColor(FeedLook::of(host.palette(), Theme::storedAccent()), AgentTone(tone)));
    }

    void mapIndentFollowsDepth_data()
    {
        QTest::addColumn<qint64>("depth");
        QTest::addColumn<qreal>("card");
        QTest::addColumn<qreal>("connector");
        // Each level moves the card 18 to the right, starting at 18, and the connector stays 10 to
        // the left of the card: depth 2 gives 3 * 18 = 54 and 44.
        QTest::newRow("a sub-agent of the chat") << qint64(0) << 18.0 << 8.0;
        QTest::newRow("one level deeper") << qint64(1) << 36.0 << 26.0;
        QTest::newRow("depth 2") << qint64(2) << 54.0 << 44.0;
    }
    void mapIndentFollowsDepth()
    {
        QFETCH(qint64, depth);
        QFETCH(qreal, card);
        QFETCH(qreal, connector);
        QCOMPARE(AgentMapIndent::card(depth), card);
        QCOMPARE(AgentMapIndent::connector(depth), connector);
        AgentMapRow row(runOf(SubagentRun::Status::done, 5, depth));
        // No layout gives this row a size, so it is set by hand; the clicks below need a real
        // width and height to land in.
        row.resize(600, row.sizeHint().height());
        QCOMPARE(row.card().left(), card);
        // The indent in front of the card takes no clicks.
        QSignalSpy clicked(&row, &QAbstractButton::clicked);
        // For depth 0 the card starts at 18, so the first click falls at x 14, in the gap, and the
        // second at x 48, on the card.
        QTest::mouseClick(&row, Qt::LeftButton, {}, QPoint(int(card) - 4, row.height() / 2));
        QCOMPARE(clicked.size(), 0);
        QTest::mouseClick(&row, Qt::LeftButton, {}, QPoint(int(card) + 30, row.height() / 2));
        QCOMPARE(clicked.size(), 1);
    }

    // ---- what an agent's page holds

    void agentPageParts_data()
    {
        QTest::addColumn<SubagentRun::Status>("status");
        QTest::addColumn<qint64>("quiet");
        QTest::addColumn<qsizetype>("rows");
        QTest::addColumn<QString>("report");
        QTest::addColumn<bool>("waits");
        QTest::addColumn<bool>("reports");
        using S = SubagentRun::Status;
        // A page waits only when three things hold together: the run is open, it has not been
        // quiet for an hour, and no row has come yet. The rows that follow break these one at a
        // time.
        QTest::newRow("just started") << S::running << qint64(1) << qsizetype(0) << QString() << true << false;
        QTest::newRow("in the background") << S::background << qint64(1) << qsizetype(0) << QString() << true << false;
        QTest::newRow("first row came") << S::running << qint64(1) << qsizetype(1) << QString() << false << false;
        QTest::newRow("quiet for an hour") << S::running << qint64(3700) << qsizetype(0) << QString() << false << false;
        QTest::newRow("finished without rows") << S::done << qint64(1) << qsizetype(0) << QString() << false << false;
        QTest::newRow("finished with report") << S::done << qint64(1) << qsizetype(3) << u"Готово."_s << false << true;
        // A failed run shows its text in the same place as a finished one shows its report.
        QTest::newRow("failed with text") << S::failed << qint64(1) << qsizetype(0) << u"Ошибка"_s << false << true;
    }
    void agentPageParts()
    {
        QFETCH(SubagentRun::Status, status);
        QFETCH(qint64, quiet);
        QFETCH(qsizetype, rows);
        QFETCH(QString, report);
        QFETCH(bool, waits);
        QFETCH(bool, reports);
        SubagentRun run = runOf(status, quiet);
        // A null string in the table means the run has no report, so the field is left as runOf
        // made it. A report that is set but empty is tried in agentPageHeaderParts.
        if (!report.isNull())
            run.report = report;
        QCOMPARE(AgentFeedPage::waits(run, rows, QDateTime::currentDateTimeUtc()), waits);
        QCOMPARE(AgentFeedPage::showsReport(run), reports);
    }

    void agentPageHeaderParts()
    {
        // runOf sets a type but neither model nor prompt, which covers one half of the cases; the
        // assignments further down swap these round to cover the other.
        SubagentRun run = runOf(SubagentRun::Status::running);
        QCOMPARE(AgentFeedPage::typePart(run), u"· explorer"_s);
        QCOMPARE(AgentFeedPage::modelPart(run), QString());
        QVERIFY(!AgentFeedPage::showsPrompt(run));
        run.agentType = QString();
        run.model = u"haiku"_s;
        run.prompt = u"Найди"_s;
        // A report that holds an empty string must be treated as none, or the page would end in a
        // blank block.
        run.report = QString();
        QCOMPARE(AgentFeedPage::typePart(run), QString());
        QCOMPARE(AgentFeedPage::modelPart(run), u"· haiku"_s);
        QVERIFY(AgentFeedPage::showsPrompt(run));
        QVERIFY(!AgentFeedPage::showsReport(run));
    }

    // ---- navigation

    void path_data()
    {
        QTest::addColumn<QStringList>("start");
        QTest::addColumn<QStringList>("steps"); // "<": back, else push that id
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("refusedBacks");
        QTest::newRow("the map") << QStringList() << QStringList() << QStringList() << 0;
        QTest::newRow("back at the map does nothing") << QStringList() << QStringList{u"<"_s} << QStringList() << 1;
        QTest::newRow("a card's feed, then back to the map")
            << QStringList{u"a"_s} << QStringList{u"<"_s} << QStringList() << 0;
        QTest::newRow("pushes stack") << QStringList() << QStringList{u"a"_s, u"b"_s, u"c"_s}
                                      << QStringList{u"a"_s, u"b"_s, u"c"_s} << 0;
        QTest::newRow("back removes the last") << QStringList{u"a"_s, u"b"_s} << QStringList{u"<"_s, u"c"_s}
                                               << QStringList{u"a"_s, u"c"_s} << 0;
        // Pushing the agent already on top still adds a step, so one back leads to the first of
        // the two and not to the map.
        QTest::newRow("the same agent twice") << QStringList{u"a"_s} << QStringList{u"a"_s}
                                              << QStringList{u"a"_s, u"a"_s} << 0;
        // Traced: from [a] the first back gives the map, the second is refused and counted, then
        // the push gives [b]. A refused back must leave the path usable.
        QTest::newRow("back past the map") << QStringList{u"a"_s} << QStringList{u"<"_s, u"<"_s, u"b"_s}
                                           << QStringList{u"b"_s} << 1;
    }
    void path()
    {
        QFETCH(QStringList, start);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, expected);
        QFETCH(int, refusedBacks);
        AgentsPath path(start);
        int refused = 0;
        for (const QString& step : steps) {
            // back tells by its result whether there was anything to remove; the refusals are
            // counted so that a silent no-op cannot pass for a real step.
            if (step == "<"_L1)
                refused += path.back() ? 0 : 1;
            else
                path.push(step);
        }
        QCOMPARE(path.ids(), expected);
        QCOMPARE(path.atMap(), expected.isEmpty());
        QCOMPARE(refused, refusedBacks);
    }

    // Two routes with equal paths must still differ by id, so that asking for the same agent again
    // counts as a new opening.
    void routesAreFresh()
    {
        const AgentsRoute a = AgentsRoute::make({u"x"_s});
        const AgentsRoute b = AgentsRoute::make({u"x"_s});
        QCOMPARE(a.path, b.path);
        QVERIFY(a.id != b.id);
        QVERIFY(!a.id.isNull());
    }

    // ---- the sheet over a live chat

    void theMapFollowsTheChat()
    {
        Fixture f;
        QVERIFY(f.startLive());
        AgentsSheet* sheet = f.open({});
        QVERIFY(sheet);
        // Window modality blocks the chat window under the sheet and leaves unrelated windows of
        // the application usable.
        QCOMPARE(sheet->windowModality(), Qt::WindowModal);
        QCOMPARE(sheet->title(), u"Карта агентов"_s);
        QVERIFY(!sheet->findChild<QToolButton*>(u"agentsBack"_s)->isVisible());
        AgentMapView* map = sheet->map();
        QCOMPARE(map->headerText(), u"0 агентов · все закончили · нажмите, чтобы открыть"_s);
        QVERIFY(map->rows().isEmpty());
        // The scripted chat reports its context use.
        QVERIFY(f.controller->context());
        // Built from the controller's own figures rather than fixed numbers, so a change to the
        // scripted chat does not break this check.
        QCOMPARE(map->mainRow()->text(), u"opus · "_s + tokenCountText(f.controller->context()->used)
                                             + u" в контексте · "_s
                                             + QString::number(f.controller->context()->percent()) + u'%');

        // Three agents, the third started by the first. It is sent last so that the order of
        // starting and the order of nesting differ.
        QVERIFY(f.push(agentCall(u"toolu-a"_s, u"Проверить другие формы"_s)));
        QVERIFY(f.push(agentCall(u"toolu-b"_s, u"Найти тесты"_s)));
        QVERIFY(f.push(agentCall(u"toolu-c"_s, u"Вложенный поиск"_s, {}, u"toolu-a"_s)));
        QCOMPARE(map->headerText(), u"3 агента · работает 3 · нажмите, чтобы открыть"_s);
        // The map must keep refreshing while agents work, since a run turns silent through time
        // alone, without any event arriving.
        QVERIFY(map->ticking());
        QStringList order;
        for (AgentMapRow* row : map->rows())
            order.append(row->run().id);
        // In the order they were started; the nested one is not moved under its parent.
        QCOMPARE(order, (QStringList{u"toolu-a"_s, u"toolu-b"_s, u"toolu-c"_s}));
        // Depth 1, because toolu-a is the parent: the second step of the 18 wide indent.
        QCOMPARE(map->rows().at(2)->card().left(), 36.0);

        QVERIFY(f.push(agentDone(u"toolu-b"_s, u"Тесты в tests/login."_s)));
        // A finished agent stays on the map and in the total of 3; only the working count drops.
        QCOMPARE(map->headerText(), u"3 агента · работает 2 · нажмите, чтобы открыть"_s);
        QVERIFY(map->rows().at(1)->accessibleName().endsWith(u"готово"_s));

        // Clicking a row opens its feed; the back control leads to the map again.
        QTest::mouseClick(map->rows().at(1), Qt::LeftButton, {}, QPoint(60, 10));
        QCOMPARE(sheet->path(), QStringList{u"toolu-b"_s});
        QCOMPARE(sheet->title(), u"Найти тесты"_s);
        auto* back = sheet->findChild<QToolButton*>(u"agentsBack"_s);
        QVERIFY(back->isVisible());
        QCOMPARE(back->toolTip(), u"Назад"_s);
        QTest::mouseClick(back, Qt::LeftButton);
        QVERIFY(sheet->path().isEmpty());
        QCOMPARE(sheet->title(), u"Карта агентов"_s);
        QVERIFY(!back->isVisible());

        // The chat's own row works while the chat's agent does.
        QCOMPARE(map->mainRow()->working(), f.controller->isWorking());
    }

    void anUnknownAgentSaysSo()
    {
        Fixture f;
        QVERIFY(f.startLive());
        AgentsSheet* sheet = f.open({u"toolu-none"_s});
        QVERIFY(sheet);
        // With no run to take a title from, the sheet falls back to the general word, and the page
        // holds a single row that says the agent is missing, without a header.
        QCOMPARE(sheet->title(), u"Агент"_s);
        AgentFeedView* page = sheet->feedPage();
        QVERIFY(page);
        QCOMPARE(page->model()->count(), 1);
        QCOMPARE(page->model()->part(0), AgentFeedModel::Part::missing);
        // Back leads to the map even though the sheet was opened directly on the agent: the map
        // always lies beneath the path.
        QVERIFY(sheet->back());
        QCOMPARE(sheet->title(), u"Карта агентов"_s);
    }

    void rowsStreamIntoTheSheetAndClosingLosesNothing()
    {
        Fixture f;
        QVERIFY(f.startLive());
        // Taken before any agent starts, so the end of the test can show that everything the agent
        // did added just one row, its card, to the main feed.
        const qsizetype topLevelBefore = f.mainFeed->model()->count();
        QVERIFY(f.push(agentCall(u"toolu-a"_s, u"Проверить другие формы"_s, u"Найди другие места с trim()"_s)));

        // Opened from the agent card in the chat: its feed, with the map beneath.
        const qsizetype card = f.mainFeed->model()->count() - 1;
        QCOMPARE(f.mainFeed->model()->rowId(card), u"toolu-a"_s);
        QObject::connect(f.mainFeed, &ChatFeed::openAgent, f.screen.get(),
                         [&f](const QString& id) { f.open({id}); });
        clickRow(f.mainFeed->view(), card, QPointF(40, 10));
        // The pointer is tested before isVisible because it stays null until the click has led to
        // a sheet.
        QTRY_VERIFY(f.sheet && f.sheet->isVisible());
        AgentsSheet* sheet = f.sheet;
        QCOMPARE(sheet->path(), QStringList{u"toolu-a"_s});
        QCOMPARE(sheet->title(), u"Проверить другие формы"_s);
        AgentFeedView* page = sheet->feedPage();
        QVERIFY(page);
        QCOMPARE(parts(page), (QList<AgentFeedModel::Part>{AgentFeedModel::Part::header, AgentFeedModel::Part::waiting}));

        // The task opens behind its disclosure, at the thinking size.
        const FeedRowPainter* header = page->view()->painterFor(0);
        // A closed task exposes no text document; the count going from 0 to 1 is how this test
        // sees it open.
        QCOMPARE(header->textCount(), 0);
        // Finds the disclosure by asking the painter, one pixel at a time down the line x = 30,
        // which part lies there. The loop stops at the first hit on part 1; -1 means none was
        // found, so the check below fails instead of clicking somewhere at random.
        qreal disclosure = -1;
        for (qreal y = 0; y < page->view()->rowRect(0).height() && disclosure < 0; y += 1)
            disclosure = header->partAt(QPointF(30, y)) == 1 ? y : -1;
        QVERIFY(disclosure > 0);
        clickRow(page->view(), 0, QPointF(30, disclosure));
        QCOMPARE(page->view()->rowState(page->model()->rowId(0)), RowState::promptOpen);
        // Fetched again after the click, so the checks look at the painter for the row's new state
        // and not at the earlier pointer.
        header = page->view()->painterFor(0);
        QCOMPARE(header->textCount(), 1);
        QCOMPARE(header->text(0)->toPlainText(), u"Найди другие места с trim()"_s);

        // Rows stream in while the sheet shows the feed.
        QVERIFY(f.push(childText(u"toolu-a"_s, u"Смотрю формы входа."_s)));
        // The first row takes the place of the waiting row; the two are never shown together.
        QCOMPARE(parts(page), (QList<AgentFeedModel::Part>{AgentFeedModel::Part::header, AgentFeedModel::Part::row}));
        QVERIFY(f.push(ev("tool_use", {{u"name"_s, u"Grep"_s}, {u"toolUseId"_s, u"toolu-g"_s},
                                       {u"input"_s, QJsonObject{{u"pattern"_s, u"trim()"_s}}},
                                       {u"parentToolUseId"_s, u"toolu-a"_s}})));
        QCOMPARE(feedRowIds(page).size(), 2);
        QCOMPARE(feedRowIds(page).last(), u"toolu-g"_s);
        // The open task stays open while rows come.
        QCOMPARE(page->view()->painterFor(0)->textCount(), 1);

        // A nested sub-agent is a card that opens its own feed; back returns here.
        QVERIFY(f.push(agentCall(u"toolu-n"_s, u"Вложенная проверка"_s, {}, u"toolu-a"_s)));
        // While the agent runs there is no report row after its feed, so the newest child is the
        // last row of the model.
        const qsizetype nested = page->model()->count() - 1;
        QCOMPARE(page->model()->rowId(nested), u"toolu-n"_s);
        // The nested card may lie below the visible part, and clickRow can only hit what is in the
        // viewport. The wait allows one pixel of rounding at the end.
        page->view()->jumpToEnd();
        QTRY_VERIFY(page->view()->geometryNow().toEnd <= 1);
        clickRow(page->view(), nested, QPointF(40, 10));
        QCOMPARE(sheet->path(), (QStringList{u"toolu-a"_s, u"toolu-n"_s}));
        QCOMPARE(sheet->title(), u"Вложенная проверка"_s);
        QVERIFY(sheet->back());
        // The very same page object comes back, not a rebuilt one, so an opened task and the
        // scroll position are not tied to a new page.
        QCOMPARE(sheet->feedPage(), page);

        // Close while rows are still on their way.
        QList<qint64> seqs;
        // Uses append and not push, so nothing waits for the six rows and the sheet is closed with
        // some possibly still under way.
        for (int i = 0; i < 6; ++i)
            seqs.append(f.append(childText(u"toolu-a"_s, u"Шаг "_s + QString::number(i))));
        QTest::mouseClick(sheet->findChild<QPushButton*>(u"agentsDone"_s), Qt::LeftButton);
        QTRY_VERIFY(!f.sheet);
        // The last number is enough, as the cursor passes the events in order.
        QVERIFY(f.reached(seqs.last()));
        QVERIFY(f.push(agentDone(u"toolu-a"_s, u"## Итог\n\nДругих мест с `trim()` нет."_s)));

        // The chat and its main feed went on as if nothing happened.
        const QList<FeedRow> children = f.controller->childRows(u"toolu-a"_s);
        // Two rows from before, the text and the search, one card for the nested agent, and the
        // six steps sent around the closing.
        QCOMPARE(children.size(), 2 + 1 + 6);
        QCOMPARE(f.mainFeed->model()->count(), topLevelBefore + 1);
        QCOMPARE(f.controller->agent(u"toolu-a"_s)->status, SubagentRun::Status::done);

        // Reopening shows every row, and the report at the end.
        AgentsSheet* again = f.open({u"toolu-a"_s});
        QVERIFY(again);
        page = again->feedPage();
        QStringList expected;
        for (const FeedRow& row : children)
            expected.append(row.id());
        // Compares ids in order, so a row that is lost, doubled or moved by the closing would show
        // up here.
        QCOMPARE(feedRowIds(page), expected);
        QCOMPARE(page->model()->part(page->model()->count() - 1), AgentFeedModel::Part::report);
        const FeedRowPainter* report = page->view()->painterFor(page->model()->count() - 1);
        // The report was sent as Markdown with backticks round trim(). Finding the sentence
        // without them shows that it was rendered and not printed raw.
        QVERIFY(report->text(0)->toPlainText().contains(u"Других мест с trim() нет."_s));
        // A fresh page: the task is closed again.
        QCOMPARE(page->view()->painterFor(0)->textCount(), 0);

        // "Готово" closes from any depth; the next opening starts at its own path.
        again->push(u"toolu-n"_s);
        QTest::mouseClick(again->findChild<QPushButton*>(u"agentsDone"_s), Qt::LeftButton);
        QTRY_VERIFY(!f.sheet);
        AgentsSheet* map = f.open({});
        QVERIFY(map);
        QVERIFY(map->path().isEmpty());
        QCOMPARE(map->title(), u"Карта агентов"_s);
    }

    void escapeClosesTheSheet()
    {
        Fixture f;
        QVERIFY(f.startLive());
        AgentsSheet* sheet = f.open({});
        QVERIFY(sheet);
        QTest::keyClick(sheet, Qt::Key_Escape);
        // Waits for the sheet to be destroyed and not just hidden, as the guarded pointer clears
        // only then.
        QTRY_VERIFY(!f.sheet);
    }

    void shots_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("dark") << true;
        QTest::newRow("light") << false;
    }
    void shots()
    {
        QFETCH(bool, dark);
        // A variable that is unset or empty skips the test, so ordinary runs write no pictures.
        if (qEnvironmentVariableIsEmpty("ZUVEX_SHOTS"))
            QSKIP("no shot folder");
        Fixture f;
        // The appearance is chosen before any sheet is opened, so the sheets are created in it.
        test::useLook(dark ? Appearance::dark : Appearance::light);
        QVERIFY(f.startLive());
        QVERIFY(f.push(agentCall(u"toolu-a"_s, u"Проверить другие формы входа на обрезку пароля"_s,
                                 u"Найди в проекте все формы, где пароль проходит через trim() до отправки, и "
                                 "перечисли файлы со строками."_s)));
        // Progress figures for an agent that is still running; toolu-b gets its figures with its
        // final result instead, so the map shows both kinds.
        QVERIFY(f.push(ev("task_progress", {{u"toolUseId"_s, u"toolu-a"_s}, {u"tokens"_s, 8400}, {u"toolUses"_s, 6},
                                            {u"lastTool"_s, u"Grep"_s}})));
        QVERIFY(f.push(childText(u"toolu-a"_s, u"Смотрю формы входа и регистрации."_s)));
        QVERIFY(f.push(ev("tool_use", {{u"name"_s, u"Grep"_s}, {u"toolUseId"_s, u"toolu-g"_s},
                                       {u"input"_s, QJsonObject{{u"pattern"_s, u"password.trim()"_s}}},
                                       {u"parentToolUseId"_s, u"toolu-a"_s}})));
        QVERIFY(f.push(ev("tool_result", {{u"toolUseId"_s, u"toolu-g"_s},
                                          {u"content"_s, u"src/login.ts:42\nsrc/signup.ts:17"_s},
                                          {u"parentToolUseId"_s, u"toolu-a"_s}})));
        QVERIFY(f.push(agentCall(u"toolu-n"_s, u"Проверить мобильную форму"_s, {}, u"toolu-a"_s)));
        QVERIFY(f.push(agentCall(u"toolu-b"_s, u"Найти тесты входа"_s)));
        QVERIFY(f.push(ev("tool_result", {{u"toolUseId"_s, u"toolu-b"_s}, {u"content"_s, u"Тесты в tests/login.spec.ts."_s},
                                          {u"agent"_s, QJsonObject{{u"status"_s, u"completed"_s}, {u"model"_s, u"haiku"_s},
                                                                   {u"tokens"_s, 12480}, {u"toolUses"_s, 3},
                                                                   {u"durationMs"_s, 72000}}}})));
        // toolu-c ends in an error and has no agent object in its result, unlike toolu-b, which
        // gives the pictures a different kind of ending.
        QVERIFY(f.push(agentCall(u"toolu-c"_s, u"Обновить документацию"_s)));
        QVERIFY(f.push(ev("tool_result", {{u"toolUseId"_s, u"toolu-c"_s}, {u"content"_s, u"Нет доступа к docs/"_s},
                                          {u"isError"_s, true}})));
        const QString suffix = dark ? u"dark"_s : u"light"_s;
        for (const QSize size : {QSize(680, 560), QSize(1000, 760)}) {
            // Look and width make the names distinct, for example agents-map-dark-680, so neither
            // the sizes nor the two data rows overwrite each other.
            const QString sized = suffix + u'-' + QString::number(size.width());
            AgentsSheet* sheet = f.open({});
            QVERIFY(sheet);
            sheet->setPalette(f.screen->palette());
            sheet->resize(size);
            // A fixed pause lets layout and painting settle, as there is no single condition to
            // wait for before a picture is taken.
            QTest::qWait(80);
            test::saveShot(sheet, u"agents-map-"_s + sized);
            sheet->push(u"toolu-a"_s);
            // Opens the task through the row state instead of a click, so the picture does not
            // depend on where the disclosure lies.
            sheet->feedPage()->view()->setRowState(sheet->feedPage()->model()->rowId(0), RowState::promptOpen);
            QTest::qWait(80);
            test::saveShot(sheet, u"agents-feed-"_s + sized);
            sheet->reject();
            // The old sheet must be gone before the next round, so that each size starts from a
            // newly opened one.
            QTRY_VERIFY(!f.sheet);
        }
        // Sent only after the loop, so that the map and feed pictures show toolu-a still at work
        // and this last one shows its report.
        QVERIFY(f.push(agentDone(u"toolu-a"_s, u"## Итог\n\nОбрезка пароля есть в двух местах:\n\n"
                                               "- `src/login.ts`, строка 42\n- `src/signup.ts`, строка 17"_s)));
        AgentsSheet* sheet = f.open({u"toolu-a"_s});
        QVERIFY(sheet);
        sheet->setPalette(f.screen->palette());
        sheet->resize(760, 680);
        sheet->feedPage()->view()->jumpToEnd();
        QTest::qWait(300);
        test::saveShot(sheet, u"agents-report-"_s + suffix);
    }
};

} // namespace zuvex

// Creates the application object before the test object, which the widgets need. The moc output is
// included below because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(zuvex::TestAgentsSheet)
#include "tst_agents_sheet.moc"
