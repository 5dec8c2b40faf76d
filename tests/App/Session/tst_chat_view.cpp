/*
 * Drives the chat screen, mostly against a scripted test console, and checks what appears, what is
 * stored and what is sent. A fixture joins console, store, workspace and view; tests put events
 * straight into the feed or let the controller fetch them, then read the feed model, the widgets,
 * the preferences or the recorded requests. One fake clock governs draft saves, bursts of rows and
 * reconnecting, so those tests advance it by hand, while sockets, focus and scrolling need the
 * real event loop. A tab must be made before its view, and the view must go before the workspace
 * and preferences it points to. Some tests also save pictures of the screen.
 */
#include "App/Kit/ConfirmDialog.h"
#include "App/Kit/FeedView.h"
#include "App/Kit/KitLabel.h"
#include "App/Kit/Theme.h"
#include "App/Platform/NotificationCenter.h"
#include "App/Platform/Preferences.h"
#include "App/Session/AgentsButton.h"
#include "App/Session/AgentsSheet.h"
#include "App/Session/ChatFeed.h"
#include "App/Session/ChatLayout.h"
#include "App/Session/ChatView.h"
#include "App/Session/Composer.h"
#include "App/Session/DealCard.h"
#include "App/Session/FeedExtraRows.h"
#include "App/Session/PermissionPanel.h"
#include "App/Session/QuestionPanel.h"
#include "App/Session/SessionFeedModel.h"
#include "App/Session/ToEndButton.h"
#include "App/Session/WorkingLine.h"
#include "App/State/Notifier.h"
#include "App/State/Workspace.h"
#include "ZuvexCore/Live/MemoryVault.h"
#include "ZuvexCore/Live/RelayStore.h"
#include "ZuvexCore/Live/SessionController.h"
#include "ZuvexCore/Relay/UrlSession.h"
#include "ZuvexCore/Support/Clock.h"
#include "support/Shots.h"
#include "support/TestSupport.h"
#include "tools/console/HttpFault.h"
#include "tools/console/ScriptedChat.h"
#include "tools/console/TestConsole.h"
#include "support/Ink.h"
#include "support/LookScope.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPaintEngine>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <memory>

using namespace Qt::StringLiterals;
using zuvex::console::HttpFault;
using zuvex::console::Response;
using namespace std::chrono_literals;
using zuvex::console::ScriptedChat;
using zuvex::console::TestConsole;

namespace zuvex {

namespace {

// Used both as the session id and as the tail of the draft's preference key, so the tests and the
// screen must agree on it.
const QString kChat = ScriptedChat::sessionId;
// One minute, 60000 ms, after the script begins. The controllers made by makeTab read this as
// their unmoving present.
const double kNow = ScriptedChat::startTs + 60000;

// Goes through the JSON decoder, so a test event has the shape a console event has. The timestamp
// grows by one millisecond with each number: event 3 is stamped kNow + 3, which keeps time order
// and sequence order the same.
RelayEvent feedEvent(qint64 seq, const QString& type, QJsonObject payload)
{
    return json::decode<RelayEvent>(QJsonObject{
        {u"seq"_s, seq}, {u"type"_s, type}, {u"payload"_s, payload}, {u"ts"_s, kNow + double(seq)}});
}

// One question with one option and a single choice. The id given here is the one clearQuestion()
// needs later to take the question away again.
QJsonObject questionPayload(const QString& id)
{
    const QJsonObject option{{u"label"_s, u"Да"_s}};
    const QJsonObject question{{u"question"_s, u"Продолжать?"_s},
                               {u"multiSelect"_s, false},
                               {u"options"_s, QJsonArray{option}}};
    return {{u"requestId"_s, id}, {u"questions"_s, QJsonArray{question}}};
}

// The list of chats is what decides whether a screen shows the task's card. The other fields are
// fixed so that tests can compare them.
ProjectTask taskWith(const QStringList& chats)
{
    ProjectTask task;
    task.id = u"t-1"_s;
    task.title = u"Пароль с пробелом"_s;
    task.status = u"open"_s;
    task.chats = chats;
    return task;
}

//! Keeps the texts a painter draws line by line (drawText), for what a row says.
class DrawnTexts final : public QPaintDevice
{
public:
    QStringList texts;

    //! What a row of the view draws when painted whole.
    static QStringList of(FeedView& view, qsizetype row)
    {
        // The view may have no painter for the row; the result is then an empty list, so a search
        // for a caption in it simply fails.
        const FeedRowPainter* painter = view.painterFor(row);
        DrawnTexts device;
        if (!painter)
            return device.texts;
        QPainter p(&device);
        FeedPaintState state;
        // Exposes as much as the device measures, 4000 by 4000, so that the clip is not what keeps
        // a line of text out of the list.
        state.exposed = QRectF(0, 0, 4000, 4000);
        painter->paint(p, state);
        return device.texts;
    }

    // Qt asks for the engine through a const method yet wants a mutable pointer, which is why
    // m_engine is declared mutable.
    QPaintEngine* paintEngine() const override { return &m_engine; }

protected:
    // QPainter and the font code ask the device for its size and resolution. Fixed answers of 96
    // dpi and a pixel ratio of 1 keep the outcome independent of the screen the test runs on.
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
        case PdmHeight: return 4000;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 96;
        case PdmDepth: return 32;
        case PdmDevicePixelRatio: return 1;
        // This metric is a fixed-point number, so a ratio of 1 is answered with the scale itself
        // and not with 1.
        case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
        default: return QPaintDevice::metric(metric);
        }
    }

private:
    // Announces every feature so that QPainter passes text on as text items instead of emulating
    // what an engine lacks. Everything but the text is dropped.
    class Engine final : public QPaintEngine
    {
    public:
        explicit Engine(QStringList& texts) : QPaintEngine(QPaintEngine::AllFeatures), m_texts(texts) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        // Called for each run of text, so one entry is a run as the painter drew it, not a whole
        // row. A search with contains() must name the full run.
        void drawTextItem(const QPointF&, const QTextItem& item) override { m_texts.append(item.text()); }
        Type type() const override { return QPaintEngine::User; }

    private:
        QStringList& m_texts;
    };
    // Holds a reference to texts, which is declared earlier in the class and is therefore already
    // built when this initializer runs.
    mutable Engine m_engine{texts};
};

//! A store and a workspace over the test console, the scripted chat's controller (started only
//! when a test asks) and its chat screen. The controllers and the draft's delayed save run on
//! one fake clock.
struct Fixture
{
    // The order matters: the console has to listen before its address can go into the vault's
    // credentials, and the store, notifier and workspace are each built from raw pointers to what
    // was made before them.
    explicit Fixture(bool dark = true) : dark(dark)
    {
        port = console.start();
        Q_ASSERT(port != 0);
        ScriptedChat::install(console);
        vault = std::make_shared<MemoryVault>(
            RelayCredentials{*RelayEndpoint::fromAddress(console.baseUrl()), u"tok-1"_s, u"dev-1"_s});
        preferences = Preferences::inMemory();
        center = std::make_unique<MemoryNotificationCenter>();
        notifier = std::make_unique<Notifier>(center.get(), preferences.get());
        store = std::make_unique<RelayStore>(vault, &clock, &urlSession);
        workspace = std::make_unique<Workspace>(store.get(), preferences.get(), notifier.get());
    }
    // Tears down from the user inwards: the view points to the workspace, the workspace to the
    // store. The console, the clock and the URL session are members and outlive this body, so work
    // that the teardown has queued can still reach them in the rounds of events below.
    ~Fixture()
    {
        view.reset();
        tab.controller.reset();
        workspace.reset();
        store.reset();
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        // Makes delays still waiting on the fake clock fall due while the fixture's other members
        // exist. 120 s is longer than both durations given to urlSession, 15 s and 45 s.
        clock.advance(120s);
        QCoreApplication::processEvents();
    }

    //! A tab of the scripted chat whose controller nothing has started.
    void makeTab(const QString& projectName = u"Зувекс (сохранено)"_s)
    {
        // The session is filled in by hand and not opened through the workspace, so the feed stays
        // empty until a test adds events or starts the controller.
        RelaySession session;
        session.id = kChat;
        session.projectId = ScriptedChat::projectId;
        session.title = u"Пароль с пробелом в форме входа"_s;
        std::shared_ptr<SessionController> controller = store->makeController(session);
        // The controller's present is frozen at kNow and does not follow the fake clock, so
        // advancing the clock leaves it where it is.
        controller->setNow([] { return QDateTime::fromMSecsSinceEpoch(qint64(kNow), Qt::UTC); });
        tab = Workspace::Tab{kChat, std::move(controller), session.projectId, projectName, *session.title};
    }
    // Needs a tab. A test that reopens the chat resets the view first: otherwise the new screen
    // would be built, and would read the stored draft, before the old one closed and saved its
    // own.
    void makeView(bool active = true, QSize size = {760, 560})
    {
        view = std::make_unique<ChatView>(workspace.get(), tab, active, preferences.get(), &clock);
        test::useLook(dark ? Appearance::dark : Appearance::light);
        view->setAutoFillBackground(true);
        view->resize(size);
        view->show();
    }
    // These four dereference without checking: controller() and feed() need makeTab() first,
    // model() and feedView() need makeView() as well.
    SessionController& controller() const { return *tab.controller; }
    SessionFeed& feed() const { return *tab.controller->feed(); }
    SessionFeedModel& model() const { return *view->feed()->model(); }
    FeedView& feedView() const { return *view->feed()->view(); }

    //! Adds user and assistant rows straight into the feed.
    void addRows(int count, bool wait = true)
    {
        // Numbers continue from the feed's cursor, so calls can follow one another without gaps or
        // repeats. Each call begins with a user row and alternates: addRows(3) after row 10 gives
        // user 11, assistant 12 and user 13.
        for (int i = 0; i < count; ++i) {
            const qint64 seq = feed().cursor() + 1;
            feed().apply(feedEvent(seq, i % 2 ? u"text"_s : u"user"_s,
                               {{u"text"_s, u"Реплика номер "_s + QString::number(seq)}}));
        }
        // A failure here is recorded but returns only from this helper, so the calling test goes
        // on. Callers pass wait = false inside an open batch or when they want to watch the burst
        // themselves.
        if (count > 0 && wait)
            QVERIFY(shownToTheEnd());
    }
    //! The feed's last row is on the model's last row.
    bool endShown() const
    {
        // The feed must hold at least one row. The model's count alone does not prove that, since
        // a placeholder also counts as a row, and constLast() may not be called on an empty list.
        return model().count() > 0 && model().rowId(model().count() - 1) == feed().rows().constLast().id();
    }
    //! Rows that come in a burst reach the screen together, a moment later: time passes until
    //! the burst is over.
    bool shownToTheEnd()
    {
        // Spends at most 100 steps of 10 ms, one second of fake time, and no real time. Both
        // conditions are needed: the last row can be in place while more rows are announced, and
        // the reverse.
        for (int step = 0; step < 100 && (model().rowsComing() || !endShown()); ++step)
            clock.advance(10ms);
        return endShown() && !model().rowsComing();
    }
    //! The feed rows the screen shows, without the placeholder and the earlier-rows button.
    qsizetype shownRows() const
    {
        // The placeholder or the button takes exactly one model row. With 301 feed rows the model
        // holds 300 of them and the button, 301 in all, and this gives 300.
        return model().count() - (model().extra() == SessionFeedModel::Extra::none ? 0 : 1);
    }
    //! The earlier-rows button's text, or empty when it is not there.
    QString earlierButton() const
    {
        return model().extra() == SessionFeedModel::Extra::earlier ? FeedExtraRows::earlierText(model().hiddenCount())
                                                                    : QString();
    }
    void clickEarlier()
    {
        // The button is row 0, so it is on screen only at the very top. The scroll has to be
        // processed before the row's place is read.
        feedView().verticalScrollBar()->setValue(0);
        QCoreApplication::processEvents();
        // Row rectangles are in the coordinates of the whole feed; taking off the scroll offset
        // turns them into viewport coordinates, which the mouse event needs.
        const QRectF row = feedView().rowRect(0).translated(0, -feedView().scrollOffset());
        QTest::mouseClick(feedView().viewport(), Qt::LeftButton, {}, QPoint(int(row.center().x()), int(row.top() + 6)));
    }
    // Reads the preferences directly and not through the view, so it also works after the view is
    // gone. No value means that nothing is stored, which is not the same as an empty text.
    std::optional<QString> storedDraft() const { return preferences->stringValue(u"zuvex.draft."_s + kChat); }

    bool dark;
    TestConsole console;
    quint16 port = 0;
    // Comes before urlSession, whose initializer takes its address; members are destroyed in
    // reverse, so the clock also outlasts the session.
    FakeClock clock;
    UrlSession urlSession{{15s, 45s}, &clock};
    std::shared_ptr<MemoryVault> vault;
    std::unique_ptr<Preferences> preferences;
    std::unique_ptr<MemoryNotificationCenter> center;
    std::unique_ptr<Notifier> notifier;
    std::unique_ptr<RelayStore> store;
    std::unique_ptr<Workspace> workspace;
    // Shares ownership of its controller, so resetting the pointer here gives up the fixture's
    // share only. A tab copied from the workspace has its controller held there too.
    Workspace::Tab tab;
    std::unique_ptr<ChatView> view;
};

} // namespace

// Qt Test runs each slot once for every row of its _data twin, or once if it has none. Tests that
// need a screen build a Fixture of their own, so nothing passes between them but the
// application-wide look, which makeView() sets anew.
class TestChatView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // ---- which pieces show when

    void pieces_data()
    {
        // In the expected string each piece has a fixed place and letter: T, Q, P, W, C, with a
        // dash where the piece is absent. A question and a working agent on an active screen read
        // -Q-WC.
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("question");
        QTest::addColumn<bool>("permissions");
        QTest::addColumn<bool>("working");
        QTest::addColumn<bool>("task");
        // task card, question panel, permission panel, working line, composer
        QTest::addColumn<QString>("shown");
        QTest::newRow("active, idle") << true << false << false << false << false << u"----C"_s;
        QTest::newRow("active, question") << true << true << false << false << false << u"-Q--C"_s;
        QTest::newRow("active, permissions") << true << false << true << false << false << u"--P-C"_s;
        QTest::newRow("active, working") << true << false << false << true << false << u"---WC"_s;
        QTest::newRow("active, task") << true << false << false << false << true << u"T---C"_s;
        // No piece pushes out another: on an active screen all of them can be up together.
        QTest::newRow("active, all") << true << true << true << true << true << u"TQPWC"_s;
        // Being inactive outweighs everything the chat holds, so even with all four reasons
        // present nothing is shown, the composer included.
        QTest::newRow("inactive, all") << false << true << true << true << true << u"-----"_s;
        QTest::newRow("inactive, idle") << false << false << false << false << false << u"-----"_s;
    }
    // Holds one table against two things: the pure rule in ChatLayout and the widgets of a real
    // screen. If only the second fails, the rule is right and the screen does not apply it or does
    // not hear of a change.
    void pieces()
    {
        QFETCH(bool, active);
        QFETCH(bool, question);
        QFETCH(bool, permissions);
        QFETCH(bool, working);
        QFETCH(bool, task);
        QFETCH(QString, shown);
        const auto describe = [](const ChatLayout& l) {
            return QString(l.taskCard ? u'T' : u'-') + (l.questionPanel ? u'Q' : u'-')
                + (l.permissionPanel ? u'P' : u'-') + (l.workingLine ? u'W' : u'-') + (l.composer ? u'C' : u'-');
        };
        // The flags go in the order active, question, permissions, working, task, while the string
        // starts with the task. A mix-up of the two orders would compile, as all five are bool.
        QCOMPARE(describe(ChatLayout::of({active, question, permissions, working, task})), shown);

        // The same on screen, from the chat's own state.
        Fixture f;
        f.makeTab();
        f.makeView(active);
        // Plain labels stand in for three of the pieces, so only the screen's decision to show
        // them is tested and not their content. The permission panel is the screen's own.
        auto* card = new QLabel(u"карточка задачи"_s);
        auto* panel = new QLabel(u"вопрос"_s);
        auto* line = new QLabel(u"работает"_s);
        f.view->setTaskCard(card);
        f.view->setQuestionPanel(panel);
        f.view->setWorkingLine(line);
        // An inactive screen has no composer at all, so the pointer is checked first.
        // isVisibleTo() asks about visibility within the view and does not depend on the window
        // being mapped.
        const auto composerShown = [&] { return f.view->composer() && f.view->composer()->isVisibleTo(f.view.get()); };
        qint64 seq = 0;
        // The counter moves only when an event is sent, so numbering has no gaps: a permission is
        // number 2 after a question and number 1 without one.
        if (question)
            f.feed().apply(feedEvent(++seq, u"question"_s, questionPayload(u"q-1"_s)));
        if (permissions)
            f.feed().apply(feedEvent(++seq, u"permission_request"_s, {{u"requestId"_s, u"p-1"_s}, {u"name"_s, u"Bash"_s}}));
        // Set in both cases, so the table's working column decides the state and not whatever the
        // events above left behind.
        f.feed().setState(working ? SessionState::running : SessionState::idle);
        // This chat comes second in the task's list, so a rule that looked at the first entry only
        // would fail here.
        if (task)
            f.workspace->setTask(Workspace::TaskRef{ScriptedChat::projectId, taskWith({u"s-other"_s, kChat})});
        const QWidget* v = f.view.get();
        const QString onScreen = QString(card->isVisibleTo(v) ? u'T' : u'-') + (panel->isVisibleTo(v) ? u'Q' : u'-')
            + (f.view->permissionPanel()->isVisibleTo(v) ? u'P' : u'-') + (line->isVisibleTo(v) ? u'W' : u'-')
            + (composerShown() ? u'C' : u'-');
        QCOMPARE(onScreen, shown);
        QVERIFY(f.view->feed()->isVisibleTo(v));

        // Everything the chat held goes away again: only the composer stays on an active screen.
        if (question)
            f.feed().clearQuestion(u"q-1"_s);
        if (permissions)
            f.feed().removePermission(u"p-1"_s);
        f.feed().setState(SessionState::idle);
        f.workspace->setTask(std::nullopt);
        // The composer depends on the screen being active and on nothing else, so taking away the
        // question, the permissions, the work and the task must leave it as it was.
        QCOMPARE(composerShown(), active);
        QVERIFY(!card->isVisibleTo(v) && !panel->isVisibleTo(v) && !line->isVisibleTo(v));
        QVERIFY(!f.view->permissionPanel()->isVisibleTo(v));
    }

    void taskCardRule_data()
    {
        QTest::addColumn<bool>("hasTask");
        QTest::addColumn<QStringList>("chats");
        QTest::addColumn<bool>("shows");
        QTest::newRow("no task") << false << QStringList() << false;
        QTest::newRow("task of other chats") << true << QStringList{u"s-other"_s} << false;
        QTest::newRow("task without chats") << true << QStringList() << false;
        QTest::newRow("task lists this chat") << true << QStringList{u"s-other"_s, kChat} << true;
        // This row and the two after it demand the exact id: another case, a shorter beginning or
        // a trailing space must not count as this chat.
        QTest::newRow("other case") << true << QStringList{kChat.toUpper()} << false;
        QTest::newRow("prefix only") << true << QStringList{kChat.left(4)} << false;
        QTest::newRow("with a space") << true << QStringList{kChat + u' '} << false;
    }
    void taskCardRule()
    {
        QFETCH(bool, hasTask);
        QFETCH(QStringList, chats);
        QFETCH(bool, shows);
        std::optional<Workspace::TaskRef> task;
        if (hasTask)
            task = Workspace::TaskRef{ScriptedChat::projectId, taskWith(chats)};
        // A missing task is passed as an empty optional, which the rule has to answer with false
        // just as it does a task whose list is empty.
        QCOMPARE(ChatLayout::taskListsChat(task, kChat), shows);
    }

    // While the console cannot be reached the screen says so in the badge's words, and the working
    // line stops counting; once the console answers again both go back.
    void lostConnectionIsSaid()
    {
        Fixture f;
        f.makeTab();
        f.makeView(true, {760, 600});
        auto* line = qobject_cast<WorkingLine*>(f.view->workingLine());
        auto* lost = f.view->findChild<KitLabel*>(u"connectionLost"_s);
        QVERIFY(line && lost);
        // The working line is shown and counts only while the agent runs, so without this there
        // would be no counting for the lost connection to stop.
        f.feed().setState(SessionState::running);
        QVERIFY(line->ticking());
        QVERIFY(!lost->isVisible());
        f.clock.advance(3s);
        // The fault is good for one request. The first refresh gets the 503 and goes offline; the
        // second, further down, finds the fault used up and brings the connection back without any
        // other change.
        f.console.addFault(HttpFault::route("GET", u"/api/projects"_s).respond(Response::error(503, u"down"_s)).times(1));
        test::await(f.store->refresh());
        QCOMPARE(f.store->connection().kind(), ConnectionState::Case::offline);
        QVERIFY(lost->isVisible());
        // Compared with the store's text and then with the literal, so the label is shown to carry
        // the message of the failed response and not a wording of its own.
        QCOMPARE(lost->text(), f.store->connection().offlineText());
        QCOMPARE(lost->text(), u"down"_s);
        QVERIFY(line->isVisible());
        QVERIFY(!line->ticking());
        // 20 s of fake time must leave the text as it is: while offline the line stays visible
        // with the time it had reached.
        const QString held = line->elapsedText();
        f.clock.advance(20s);
        QCOMPARE(line->elapsedText(), held);
        test::saveShot(f.view.get(), u"chat-connection-lost"_s);

        test::await(f.store->refresh());
        QVERIFY(f.store->connection().isOnline());
        QVERIFY(!lost->isVisible());
        QVERIFY(line->ticking());
    }

    // A streaming text says that it is being typed only while its stream reaches the console; the
    // words come back with the stream.
    void typingOnlyWhileTheStreamIsLive()
    {
        Fixture f;
        f.makeTab();
        f.makeView();
        test::await(f.store->refresh());
        f.controller().start();
        // Plays the console's part in the handshake. A frame sent before the socket is open would
        // reach nobody, hence the wait for the count first. The feed's own cursor as lastSeq tells
        // the controller that it has missed nothing.
        const auto synced = [&] {
            QTRY_COMPARE(f.console.webSocketCount(kChat), 1);
            f.console.sendRawFrame(kChat, QJsonDocument(QJsonObject{{u"kind"_s, u"synced"_s},
                                                                    {u"lastSeq"_s, f.feed().cursor()},
                                                                    {u"state"_s, u"running"_s}})
                                              .toJson(QJsonDocument::Compact));
            QTRY_VERIFY(f.controller().isConnected());
        };
        QTRY_VERIFY(f.controller().loaded());
        synced();
        // Sends a piece of streaming text as an ephemeral event, which has no sequence number, so
        // the feed's cursor plays no part in it.
        const auto delta = [&](const QString& text) {
            f.console.sendRawFrame(kChat, QJsonDocument(QJsonObject{{u"kind"_s, u"ephemeral"_s},
                                                                    {u"event"_s, QJsonObject{{u"type"_s, u"text_delta"_s},
                                                                                             {u"text"_s, text}}}})
                                              .toJson(QJsonDocument::Compact));
        };
        // Looks at what the last row paints and not at a flag, so it fails if the state is right
        // but the row was not redrawn from it. The list is searched for a run equal to the whole
        // caption.
        const auto typing = [&] {
            const qsizetype last = f.model().count() - 1;
            return last >= 0 && DrawnTexts::of(f.feedView(), last).contains(u"печатает…"_s);
        };
        delta(u"Смотрю форму входа"_s);
        QTRY_VERIFY(f.feed().streamingAssistantId().has_value());
        QTRY_VERIFY(typing());

        f.console.closeWebSockets(kChat, console::CloseMode::Abort);
        QTRY_VERIFY(!f.controller().isConnected());
        // Losing the connection leaves the half-written row in the feed. Only the caption goes, so
        // the check that follows is not met merely because the row disappeared.
        QVERIFY(f.feed().streamingAssistantId().has_value());
        QVERIFY(!typing());
        test::saveShot(f.view.get(), u"chat-typing-held"_s);

        QTRY_COMPARE(f.console.webSocketCount(kChat), 0);
        // The wait before reconnecting runs on the fake clock and the socket itself on real time,
        // so each round advances both: 500 ms of the one and 10 ms of the other, up to 30 s of
        // fake time.
        for (int i = 0; i < 60 && f.console.webSocketCount(kChat) == 0; ++i) {
            f.clock.advance(500ms);
            QTest::qWait(10);
        }
        synced();
        // After the resync the feed may or may not still hold the streaming row. If it does not, a
        // new piece of text starts one, so the last check has a row to look at.
        if (!f.feed().streamingAssistantId())
            delta(u" и пароль"_s);
        QTRY_VERIFY(typing());
    }

    //! The screen's own task card, question panel and working line follow the chat.
    void ownPiecesFollowTheChat()
    {
        Fixture f;
        f.makeTab();
        f.makeView(true, {760, 600});
        auto* card = qobject_cast<DealCard*>(f.view->taskCard());
        auto* panel = qobject_cast<QuestionPanel*>(f.view->questionPanel());
        auto* line = qobject_cast<WorkingLine*>(f.view->workingLine());
        QVERIFY(card && panel && line);
        const QWidget* v = f.view.get();
        QVERIFY(!card->isVisibleTo(v) && !panel->isVisibleTo(v) && !line->isVisibleTo(v));
        // The space given to the panel is the height of the screen, 600 here, and it has to follow
        // a resize, as the next two lines check with 500.
        QCOMPARE(panel->space(), 600.0);
        f.view->resize(760, 500);
        QCOMPARE(panel->space(), 500.0);

        // The line ticks while the agent works, and not after.
        QVERIFY(!line->ticking());
        f.feed().setState(SessionState::running);
        QVERIFY(line->isVisible());
        QVERIFY(line->ticking());
        QVERIFY(!line->question());
        f.feed().setState(SessionState::idle);
        QVERIFY(!line->ticking());

        // A question makes the agent wait for the user.
        f.feed().apply(feedEvent(1, u"question"_s, questionPayload(u"q-1"_s)));
        QVERIFY(panel->isVisibleTo(v));
        QCOMPARE(panel->question()->requestId, u"q-1"_s);
        // The line learns of the question even though the agent was set idle just before: this
        // flag follows the pending question and not the running state.
        QVERIFY(line->question());

        f.workspace->setTask(Workspace::TaskRef{ScriptedChat::projectId, taskWith({kChat})});
        QVERIFY(card->isVisibleTo(v));
        QCOMPARE(card->task()->task.id, u"t-1"_s);
        // An inactive screen shows none of them and nothing ticks.
        f.feed().setState(SessionState::running);
        f.view->setActive(false);
        QVERIFY(!card->isVisibleTo(v) && !panel->isVisibleTo(v) && !line->isVisibleTo(v));
        QVERIFY(!line->ticking());
    }

    // ---- the empty chat

    void placeholderWhileLoadingThenEmpty()
    {
        Fixture f;
        // Empties the scripted chat on the console, so that loading its history succeeds and finds
        // no rows. That is what separates the loaded placeholder from the loading one.
        f.console.resetSession(kChat);
        f.makeTab();
        f.makeView();
        // Before the controller starts, the model holds one row, the placeholder, with loaded
        // still false.
        QCOMPARE(f.model().extra(), SessionFeedModel::Extra::placeholder);
        QCOMPARE(f.model().count(), 1);
        QCOMPARE(f.model().placeholder()->loaded, false);
        QCoreApplication::processEvents();
        test::saveShot(f.view.get(), u"chat-view-loading-dark"_s);

        // The history is read and empty; the project is named as the console names it now.
        test::await(f.store->refresh());
        f.controller().start();
        QTRY_VERIFY(f.controller().loaded());
        QCOMPARE(f.model().extra(), SessionFeedModel::Extra::placeholder);
        // The tab was made with the saved project name. After the refresh the console's project
        // list wins over it, so the placeholder has to change its name and not only its loaded
        // flag.
        QCOMPARE(f.model().placeholder(), (SessionFeedModel::Placeholder{true, u"Зувекс"_s}));
        test::saveShot(f.view.get(), u"chat-view-new-dark"_s);

        // The first row takes the placeholder's place.
        f.feed().apply(feedEvent(1, u"user"_s, {{u"text"_s, u"Первая реплика"_s}}));
        QCOMPARE(f.model().extra(), SessionFeedModel::Extra::none);
        // The count is 1 before and after, so only the kind of extra row and the row's id show
        // that the placeholder has been replaced.
        QCOMPARE(f.model().count(), 1);
        QCOMPARE(f.model().rowId(0), f.feed().rows().first().id());
    }

    void placeholderTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("title") << FeedExtraRows::newChatTitle(u"Зувекс"_s) << u"Новый разговор · Зувекс"_s;
        QTest::newRow("hint") << FeedExtraRows::newChatHint()
                              << u"Название можно не давать — чат назовётся по первой реплике."_s;
        QTest::newRow("loading") << FeedExtraRows::loadingText() << u"Открываю разговор…"_s;
    }
    void placeholderTexts()
    {
        QFETCH(QString, text);
        // QTEST compares with the named column of the current row, so the expected column needs no
        // fetch of its own.
        QTEST(text, "expected");
    }

    void projectNameFallsBack()
    {
        // Without the console's project list, the tab's own name; without that, the project id.
        Fixture f;
        f.makeTab(u"Зувекс (сохранено)"_s);
        f.makeView();
        QCOMPARE(f.model().placeholder()->projectName, u"Зувекс (сохранено)"_s);
        f.view.reset();
        // No refresh has run in this test, so the store has no project list to ask; with the tab's
        // name empty too, the id is all that remains.
        f.makeTab(QString());
        f.makeView();
        QCOMPARE(f.model().placeholder()->projectName, ScriptedChat::projectId);
    }

    // ---- the earlier-rows pager

    void pager_data()
    {
        // The window starts at 300 rows and each click adds 300. The button offers what the next
        // click would bring, not all that is hidden: with 1000 rows and one click 600 show and 400
        // are hidden, yet it says 300; after two clicks 100 are left and it says 100.
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("clicks");
        QTest::addColumn<int>("arriving"); // rows that come after the clicks
        QTest::addColumn<int>("shown");
        QTest::addColumn<QString>("button");
        QTest::newRow("300") << 300 << 0 << 0 << 300 << QString();
        QTest::newRow("301") << 301 << 0 << 0 << 300 << u"Показать более ранние — ещё 1"_s;
        QTest::newRow("301, clicked") << 301 << 1 << 0 << 301 << QString();
        QTest::newRow("1000") << 1000 << 0 << 0 << 300 << u"Показать более ранние — ещё 300"_s;
        QTest::newRow("1000, one click") << 1000 << 1 << 0 << 600 << u"Показать более ранние — ещё 300"_s;
        QTest::newRow("1000, two clicks") << 1000 << 2 << 0 << 900 << u"Показать более ранние — ещё 100"_s;
        QTest::newRow("1000, three clicks") << 1000 << 3 << 0 << 1000 << QString();
        QTest::newRow("300, one arrives") << 300 << 0 << 1 << 300 << u"Показать более ранние — ещё 1"_s;
        // The click raised the window to 600, so the arriving row is simply added, 302 in all, and
        // no older row leaves.
        QTest::newRow("301 clicked, one arrives: no shrink") << 301 << 1 << 1 << 302 << QString();
        // Here the window of 600 is already full: 1301 rows are in the feed, the newest 600 stay,
        // and of the 701 hidden the button offers 300.
        QTest::newRow("1000 clicked, 301 arrive") << 1000 << 1 << 301 << 600 << u"Показать более ранние — ещё 300"_s;
    }
    void pager()
    {
        QFETCH(int, rows);
        QFETCH(int, clicks);
        QFETCH(int, arriving);
        QFETCH(int, shown);
        QFETCH(QString, button);
        Fixture f;
        f.makeTab();
        f.makeView();
        f.addRows(rows);
        for (int i = 0; i < clicks; ++i) {
            // Checked before each click because row 0 is an ordinary row when there is no button,
            // and the click would land on that instead.
            QCOMPARE(f.model().extra(), SessionFeedModel::Extra::earlier);
            f.clickEarlier();
        }
        f.addRows(arriving);
        QCOMPARE(f.shownRows(), shown);
        QCOMPARE(f.earlierButton(), button);
        // The newest rows, in feed order, and nothing else: the view holds only those.
        const qsizetype head = f.model().count() - f.shownRows();
        // The head is 1 when the button is there and 0 otherwise. For 1000 rows after one click
        // the first shown row is feed row 1000 - 600 = 400 and the last is 999.
        QCOMPARE(f.model().feedIndex(head), f.feed().rows().size() - shown);
        QCOMPARE(f.model().feedIndex(f.model().count() - 1), f.feed().rows().size() - 1);
        if (qstrcmp(QTest::currentDataTag(), "1000, one click") == 0) {
            f.feedView().verticalScrollBar()->setValue(0);
            test::saveShot(f.view.get(), u"chat-view-earlier-dark"_s);
        }
    }

    // A history page larger than the window: the view hears of the rows the window keeps, not of
    // those that would leave it again at once, and ends with the same rows as row by row.
    void aPageLargerThanTheWindowAnnouncesOnlyWhatItKeeps_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("page");
        QTest::newRow("empty, page of 1000") << 0 << 1000;
        QTest::newRow("200 shown, page of 1000") << 200 << 1000;
        QTest::newRow("300 shown, page of 150") << 300 << 150;
    }
    void aPageLargerThanTheWindowAnnouncesOnlyWhatItKeeps()
    {
        QFETCH(int, before);
        QFETCH(int, page);
        Fixture f;
        f.makeTab();
        f.makeView();
        f.addRows(before);
        qsizetype inserted = 0;
        // Adds up the rows announced by every signal, since the number of signals does not matter
        // here, only how many rows the view was told of.
        connect(&f.model(), &FeedViewModel::rowsInserted, this,
                [&inserted](qsizetype, qsizetype count) { inserted += count; });
        {
            // The batch ends with this block, and only then can its rows reach the view. This is
            // why addRows() must not wait inside it.
            const SessionFeed::Batch batch(&f.feed());
            f.addRows(page, false);
        }
        QVERIFY(f.shownToTheEnd());
        QCOMPARE(f.shownRows(), 300);
        // The extra one allows for the earlier-rows button. A page of 1000 may announce 301 rows
        // at most and a page of 150 at most 151, whatever was shown before.
        QVERIFY2(inserted <= std::min(page, 300) + 1, qPrintable(QString::number(inserted)));
        const qsizetype head = f.model().count() - f.shownRows();
        for (qsizetype index = head; index < f.model().count(); ++index)
            QCOMPARE(f.model().feedIndex(index), f.feed().rows().size() - f.model().count() + index);
        // The view holds as many rows as the model.
        QVERIFY(f.feedView().rowRect(f.model().count() - 1).isValid());
        // One past the end must have no place, otherwise the view would still keep rows that the
        // model has dropped.
        QVERIFY(!f.feedView().rowRect(f.model().count()).isValid());
        QCOMPARE(f.feedView().visibleRows().second, f.model().count() - 1);
        QVERIFY(f.feedView().following());
    }

    // Rows applied one batch after another (a catch-up) reach the view together, and all of them.
    // Meanwhile the view lays out only the rows that come on screen: it measures the others once
    // the burst is over.
    void rowsOfABurstReachTheViewTogether()
    {
        Fixture f;
        f.makeTab();
        f.makeView();
        f.addRows(10);
        int announced = 0;
        connect(&f.model(), &FeedViewModel::rowsInserted, this, [&announced] { ++announced; });
        FeedView& view = f.feedView();
        // The rows shown before the burst, and those on screen at some moment of it.
        QSet<QString> seen;
        const auto look = [&] {
            const auto [first, last] = view.visibleRows();
            // The visible range can be empty, and the test for row >= 0 keeps a negative index
            // from reaching rowId().
            for (qsizetype row = first; row >= 0 && row <= last; ++row)
                seen.insert(f.model().rowId(row));
        };
        for (int batch = 0; batch < 20; ++batch) {
            {
                const SessionFeed::Batch applied(&f.feed());
                f.addRows(100, false);
            }
            // A batch's work and the yield after it; the view's own timers run.
            f.clock.advance(10ms);
            for (int i = 0; i < 3; ++i)
                QCoreApplication::processEvents();
            look();
            // With nothing held back the view is free to measure whatever it has, so every row of
            // that moment counts as seen and is not held against it in later rounds.
            if (!f.model().rowsComing()) {
                for (qsizetype row = 0; row < f.model().count(); ++row)
                    seen.insert(f.model().rowId(row));
                continue;
            }
            // Of the feed's rows: the earlier-rows button is alone on screen for a moment when a
            // showing replaces the whole window.
            for (qsizetype row = f.model().count() - f.shownRows(); row < f.model().count(); ++row)
                QVERIFY2(!view.isExact(row) || seen.contains(f.model().rowId(row)),
                         qPrintable(u"пакет %1, строка %2"_s.arg(batch).arg(row)));
        }
        // Only 200 ms of fake time have passed over the 20 batches, and the burst must still be
        // open, or the checks above would have had little to look at.
        QVERIFY(f.model().rowsComing());
        QVERIFY(f.shownToTheEnd());
        // 20 batches came in, so at most half as many announcements proves that batches were shown
        // together.
        QVERIFY2(announced <= 10, qPrintable(QString::number(announced)));
        QCOMPARE(f.shownRows(), 300);
        const qsizetype head = f.model().count() - f.shownRows();
        for (qsizetype index = head; index < f.model().count(); ++index)
            QCOMPARE(f.model().feedIndex(index), 2010 - 300 + index - head);
        QCOMPARE(view.visibleRows().second, f.model().count() - 1);
        QVERIFY(view.following());
        // Once it is over the rows off screen are measured.
        QTRY_VERIFY(view.isExact(head));
        // A lone row after it shows at once.
        f.addRows(1, false);
        // The clock is not advanced here: a single row outside a burst must not wait for the delay
        // that groups rows.
        QVERIFY(f.endShown());
    }

    // What a burst holds back goes with a rebuild of the feed or with the feed: the showing that
    // was due adds nothing, and the rows shown are the feed's own, once each.
    void heldRowsGoWithARebuildOrTheFeed_data()
    {
        QTest::addColumn<bool>("rebuilt");
        QTest::newRow("rebuilt") << true;
        QTest::newRow("feed gone") << false;
    }
    void heldRowsGoWithARebuildOrTheFeed()
    {
        QFETCH(bool, rebuilt);
        // The model is tested without a view, with a clock of its own. It is declared after the
        // feed, yet in the second case it outlives it, which is the point of that case.
        FakeClock clock;
        auto feed = std::make_unique<SessionFeed>();
        SessionFeedModel model(feed.get(), std::nullopt, &clock);
        model.setWindow(SessionFeedModel::pageSize);
        const auto event = [](qint64 seq) {
            return feedEvent(seq, u"user"_s, {{u"text"_s, u"Реплика номер "_s + QString::number(seq)}});
        };
        // Six batches make 600 rows while the clock stands still, so the showing that a burst has
        // put off cannot happen yet.
        for (int batch = 0; batch < 6; ++batch) {
            const SessionFeed::Batch applied(feed.get());
            for (int i = 0; i < 100; ++i)
                feed->apply(event(feed->cursor() + 1));
        }
        QVERIFY(model.rowsComing());
        QVERIFY(model.rowId(model.count() - 1) != feed->rows().constLast().id());
        // Begins to listen only now, so the rows shown during the burst are not counted and the
        // expected number is exactly zero.
        QSignalSpy inserted(&model, &FeedViewModel::rowsInserted);
        if (rebuilt) {
            // The console's record ends earlier than the feed did.
            SessionFeed record;
            // 550 rows against the 600 applied: the last 50 no longer exist, so a late showing
            // with the old numbers would point past the end of the feed.
            for (qint64 seq = 1; seq <= 550; ++seq)
                record.apply(event(seq));
            feed->assign(record);
        } else {
            feed.reset();
        }
        // Well past the moment the held rows were due, so a showing that had not been called off
        // would have run by now.
        clock.advance(1s);
        QCOMPARE(inserted.size(), 0);
        QVERIFY(!model.rowsComing());
        // Without a feed the model has to be empty, and nothing below may be asked of it, so the
        // test ends here.
        if (!rebuilt) {
            QCOMPARE(model.count(), 0);
            return;
        }
        QCOMPARE(model.count(), SessionFeedModel::pageSize + 1);
        QCOMPARE(model.extra(), SessionFeedModel::Extra::earlier);
        // Row 0 is the button, so the feed's rows start at 1. With a page of 300 model row 1 is
        // feed row 550 - 300 = 250 and row 300 is feed row 549, each once and in order.
        for (qsizetype index = 1; index < model.count(); ++index)
            QCOMPARE(model.feedIndex(index), 550 - SessionFeedModel::pageSize + index - 1);
    }

    // The earlier-rows button is plain: pointing at it keeps it in the accent ink.
    void earlierButtonKeepsItsInk_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("dark") << true;
        QTest::newRow("light") << false;
    }
    void earlierButtonKeepsItsInk()
    {
        QFETCH(bool, dark);
        test::useLook(dark);
        const auto look = std::make_shared<const FeedLook>(FeedLook::of(QApplication::palette(), Theme::storedAccent()));
        const std::unique_ptr<FeedRowPainter> button = FeedExtraRows::earlier(420, look);
        // The layout has to come before painting: it fixes the width and gives the height that the
        // image needs.
        const qreal height = button->layout(400);
        const auto paint = [&](bool hovered) {
            QImage image(400, int(std::ceil(height)), QImage::Format_ARGB32_Premultiplied);
            // On a transparent ground the alpha of a pixel tells how strongly a glyph covers it,
            // which the search for the ink below relies on.
            image.fill(Qt::transparent);
            FeedPaintState state;
            state.exposed = QRectF(image.rect());
            // Part 1 is the one under the pointer; -1 means none.
            state.hoveredPart = hovered ? 1 : -1;
            QPainter painter(&image);
            button->paint(painter, state);
            return image;
        };
        const QImage pointed = paint(true);
        // Compares the whole pictures, so a frame, a ground or an underline that came with
        // hovering would fail it as well as a change of ink.
        QCOMPARE(pointed, paint(false));
        QRgb ink = 0;
        // Premultiplied colours are darkened by their alpha. The conversion undoes that, so the
        // pixel can be compared with the token's colour.
        const QImage plain = pointed.convertToFormat(QImage::Format_ARGB32);
        // Finds the most opaque pixel. The start value has alpha 0, so any drawn pixel beats it,
        // and among equals the first one stays.
        for (int y = 0; y < plain.height(); ++y)
            for (int x = 0; x < plain.width(); ++x)
                if (qAlpha(plain.pixel(x, y)) > qAlpha(ink))
                    ink = plain.pixel(x, y);
        // The glyphs of the caption are thin: their strongest pixel is a little short of opaque.
        const QColor want = Theme::tokens().accentInk;
        // The three channel differences are added and must stay under 24 together: being off by 7
        // in each gives 21 and passes, 8 in each gives 24 and fails.
        QVERIFY2(std::abs(qRed(ink) - want.red()) + std::abs(qGreen(ink) - want.green()) + std::abs(qBlue(ink) - want.blue()) < 24,
                 qPrintable(QColor::fromRgb(ink).name()));
        // The look belongs to the whole application, so the light row must not leave it behind for
        // later tests.
        test::useLook(true);
    }

    // ---- the draft

    void draftIsStoredAsTyped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored"); // null: nothing stored
        // The text is kept exactly as typed, white space included, but a text of nothing except
        // white space counts as no draft.
        QTest::newRow("text") << u"Почему тест падает?"_s << u"Почему тест падает?"_s;
        QTest::newRow("kept untrimmed") << u"  отступ\n"_s << u"  отступ\n"_s;
        QTest::newRow("spaces only") << u"   "_s << QString();
        QTest::newRow("white space and new lines") << u" \n\t \n"_s << QString();
        QTest::newRow("emptied") << QString() << QString();
    }
    void draftIsStoredAsTyped()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        Fixture f;
        // An older draft is there from the start, so the rows that expect nothing stored prove
        // that it was removed, not merely that nothing was written.
        f.preferences->setString(u"zuvex.draft."_s + kChat, u"старый черновик"_s);
        f.makeTab();
        f.makeView();
        QCOMPARE(f.view->draft(), u"старый черновик"_s);
        f.view->setDraft(typed);
        f.clock.advance(500ms);
        // A null string in the table stands for no entry and is turned into an empty optional,
        // since an entry holding an empty text would be a different result.
        QCOMPARE(f.storedDraft(), stored.isNull() ? std::nullopt : std::optional(stored));
        // Reopening the chat shows what was stored; nothing at all gives an empty field.
        f.view.reset();
        f.makeView();
        QCOMPARE(f.view->draft(), stored.isNull() ? QString() : stored);
    }

    // Traced on the clock: the first change is at 0 and the second at 499 ms, which starts the
    // wait again. At 998 ms nothing is stored yet, and at 999 ms, 500 after the second change, the
    // new text is.
    void draftWaitsHalfASecondAfterTheLastChange()
    {
        Fixture f;
        f.makeTab();
        f.makeView();
        f.view->setDraft(u"Поч"_s);
        f.clock.advance(499ms);
        QCOMPARE(f.storedDraft(), std::nullopt);
        f.view->setDraft(u"Почему"_s); // replaces the pending save
        f.clock.advance(499ms);
        QCOMPARE(f.storedDraft(), std::nullopt);
        f.clock.advance(1ms);
        QCOMPARE(f.storedDraft(), u"Почему"_s);
    }

    // Changes at 0 and 300 ms, closed at 400 ms: neither wait has run out, so the text can only
    // have been stored by the closing itself.
    void closingWithinHalfASecondStoresTheLatestText()
    {
        Fixture f;
        f.makeTab();
        f.makeView();
        f.view->setDraft(u"Почему"_s);
        f.clock.advance(300ms);
        f.view->setDraft(u"Почему тест"_s);
        f.clock.advance(100ms);
        f.view.reset();
        QCOMPARE(f.storedDraft(), u"Почему тест"_s);
        // No late save of an older text after the immediate one.
        f.clock.advance(2s);
        QCOMPARE(f.storedDraft(), u"Почему тест"_s);
    }

    void aScreenClosedUntouchedKeepsTheDraft()
    {
        Fixture f;
        f.preferences->setString(u"zuvex.draft."_s + kChat, u"черновик"_s);
        f.makeTab();
        // Built directly because makeView() would show it. A screen that was never active has had
        // no composer, and its closing must not write an empty text over the stored draft.
        f.view = std::make_unique<ChatView>(f.workspace.get(), f.tab, false, f.preferences.get(), &f.clock);
        f.view.reset(); // never shown
        QCOMPARE(f.storedDraft(), u"черновик"_s);
    }

    void composerEditsTheDraft()
    {
        Fixture f;
        f.preferences->setString(u"zuvex.draft."_s + kChat, u"Почему"_s);
        f.makeTab();
        f.makeView();
        Composer* composer = f.view->composer();
        QCOMPARE(composer->field()->toPlainText(), u"Почему"_s);
        // Typing goes in at the cursor, so it is moved behind the loaded text first; the expected
        // result is the old draft with the new word after it.
        composer->field()->moveCursor(QTextCursor::End);
        // Sent as text with an unknown key code, since these letters need not have a key on the
        // layout in use.
        for (const QChar c : u" тест"_s)
            QTest::sendKeyEvent(QTest::Click, composer->field(), Qt::Key_unknown, QString(c), Qt::NoModifier);
        QCOMPARE(f.view->draft(), u"Почему тест"_s);
        f.clock.advance(500ms);
        QCOMPARE(f.storedDraft(), u"Почему тест"_s);

        // A composer shown again starts from the screen's draft.
        f.view->setActive(false);
        QVERIFY(!f.view->composer());
        f.view->setActive(true);
        QCOMPARE(f.view->composer()->field()->toPlainText(), u"Почему тест"_s);
        QTest::qWait(300); // the jump to the end that coming back to the front starts

        // Sending empties the field and the stored draft at once, and follows the end.
        f.addRows(60);
        f.feedView().verticalScrollBar()->setValue(0);
        QVERIFY(!f.view->following());
        const int jumps = f.view->jumps();
        f.view->composer()->send();
        QCOMPARE(f.view->draft(), QString());
        QCOMPARE(f.storedDraft(), std::nullopt);
        QVERIFY(f.view->following());
        // Exactly one more: sending must not jump a second time when the emptied field reports its
        // change.
        QCOMPARE(f.view->jumps(), jumps + 1);
        // A save left over from typing would fall due within this time and bring the sent text
        // back as a draft.
        f.clock.advance(500ms);
        QCOMPARE(f.storedDraft(), std::nullopt);
        // The request leaves through the real network stack, so the console's record is waited for
        // and not read at once.
        QVERIFY(f.console.waitForRequest(
            [](const console::RecordedRequest& r) { return r.method == "POST" && r.rawPath.endsWith("/prompt"); }));
    }

    // ---- active and inactive

    void inactiveKeepsDraftWindowAndScroll()
    {
        Fixture f;
        f.makeTab();
        f.makeView();
        // 700 rows and one click leave a window of 600. The numbers make sure that there is a
        // button to click and that the window differs from its starting size.
        f.addRows(700);
        f.clickEarlier(); // 600 shown, scrolled to the top
        f.view->setDraft(u"набираю"_s);
        QVERIFY(!f.view->following());
        const qreal offset = f.feedView().scrollOffset();
        const int jumps = f.view->jumps();

        f.view->setActive(false);
        QVERIFY(!f.view->feed()->toEndButton()->isVisible());
        f.addRows(2);
        f.view->setActive(true);
        QCOMPARE(f.view->draft(), u"набираю"_s);
        // The feed has 702 rows by now. A window set up afresh on return would show 300, so 600
        // proves that the size the user asked for was kept.
        QCOMPARE(f.shownRows(), 600);
        // Scrolled up: it stays where the user left it.
        QCOMPARE(f.view->jumps(), jumps);
        QCOMPARE(f.feedView().scrollOffset(), offset);
        // Waited for because the button comes back in the event loop, unlike the hiding above,
        // which is checked at once.
        QTRY_VERIFY(f.view->feed()->toEndButton()->isVisible());
    }

    void becomingActiveWhileFollowingJumpsAndFocuses()
    {
        Fixture f;
        f.makeTab();
        f.makeView(false);
        QVERIFY(!f.view->composer());
        f.addRows(40);
        // A new screen follows the end before the user has scrolled, even while it is inactive.
        QVERIFY(f.view->following());
        const int jumps = f.view->jumps();
        f.view->activateWindow();
        // hasFocus() is true only inside the active window, so without this wait the focus check
        // below could fail for reasons outside the screen.
        QVERIFY(QTest::qWaitForWindowActive(f.view.get()));
        f.view->setActive(true);
        QCOMPARE(f.view->jumps(), jumps + 1);
        QVERIFY(f.view->composer() && f.view->composer()->isVisible());
        QVERIFY(f.view->composer()->field()->hasFocus());
        // The jump takes time, so the distance is polled; one pixel is allowed for rounding.
        QTRY_VERIFY(f.feedView().geometryNow().toEnd <= 1);
        // Inactive: the composer goes, the feed stays.
        f.view->setActive(false);
        QVERIFY(!f.view->composer());
        QVERIFY(f.view->feed()->isVisible());
    }

    void followEndTurnsFollowingBackOn()
    {
        Fixture f;
        f.makeTab();
        f.makeView();
        f.addRows(60);
        f.feedView().verticalScrollBar()->setValue(0);
        QVERIFY(!f.view->following());
        const int jumps = f.view->jumps();
        f.view->followEnd();
        QVERIFY(f.view->following());
        // Turning following back on is not enough: the feed is far from its end at this point and
        // has to be taken there by a jump.
        QCOMPARE(f.view->jumps(), jumps + 1);
    }

    // ---- the agents sheet route

    void agentsOpenAtTheCardsAgentOrTheMap()
    {
        Fixture f;
        f.makeTab();
        f.makeView();
        auto* button = f.view->composer()->findChild<AgentsButton*>();
        QVERIFY(button);
        f.feed().apply(feedEvent(1, u"tool_use"_s,
                             {{u"name"_s, u"Agent"_s},
                              {u"toolUseId"_s, u"toolu-a"_s},
                              {u"input"_s, QJsonObject{{u"description"_s, u"Проверить тесты"_s}, {u"prompt"_s, u"…"_s}}}}));
        QCOMPARE(f.model().count(), 1);
        QVERIFY(!f.view->agentsRoute());

        // A click on the agent card: that agent's feed.
        QCoreApplication::processEvents();
        // The card's place is turned from feed to viewport coordinates so that the click hits its
        // centre.
        const QRectF card = f.feedView().rowRect(0).translated(0, -f.feedView().scrollOffset());
        QTest::mouseClick(f.feedView().viewport(), Qt::LeftButton, {}, card.center().toPoint());
        QVERIFY(f.view->agentsRoute().has_value());
        QCOMPARE(f.view->agentsRoute()->path, QStringList{u"toolu-a"_s});
        // A guarded pointer turns null when the sheet is deleted, which is how the test can tell
        // further down that a closed sheet is really gone.
        QPointer<AgentsSheet> first = f.view->agentsSheet();
        QVERIFY(first && first->isVisible());
        QCOMPARE(first->path(), QStringList{u"toolu-a"_s});
        QCOMPARE(first->title(), u"Проверить тесты"_s);
        const QUuid firstId = f.view->agentsRoute()->id;

        // The composer's agents button: the map, in a sheet of its own; every opening is new.
        f.view->activateWindow();
        QTRY_VERIFY(button->isVisible());
        // Closing the sheet from its own side has to clear the screen's route as well, or the
        // screen would still count it as open.
        first->reject();
        QVERIFY(!f.view->agentsRoute());
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(f.view->agentsRoute()->path, QStringList());
        // Each opening gets an id of its own, so two openings can be told apart even when their
        // paths are equal.
        QVERIFY(f.view->agentsRoute()->id != firstId);
        QVERIFY(f.view->agentsSheet() && f.view->agentsSheet() != first);
        QVERIFY(f.view->agentsSheet()->path().isEmpty());
        QTRY_VERIFY(!first); // the closed sheet is gone
        // Asked again at the same path while open: a fresh sheet, the old one closed.
        QPointer<AgentsSheet> map = f.view->agentsSheet();
        // An empty path means the map, the same place that is open already. The call must still
        // bring a new sheet and must not be taken as nothing to do.
        f.view->openAgents({});
        QVERIFY(f.view->agentsSheet() != map);
        QVERIFY(f.view->agentsRoute().has_value());
        f.view->closeAgents();
        QVERIFY(!f.view->agentsRoute());
        QTRY_VERIFY(!f.view->agentsSheet());
    }

    void onlyAgentAndTaskCallsAreCards_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<bool>("card");
        // The names are matched whole and by case: agent and Tasks differ from a valid name by one
        // letter and open nothing.
        QTest::newRow("Agent") << u"Agent"_s << true;
        QTest::newRow("Task") << u"Task"_s << true;
        QTest::newRow("agent") << u"agent"_s << false;
        QTest::newRow("Tasks") << u"Tasks"_s << false;
        QTest::newRow("Bash") << u"Bash"_s << false;
    }
    void onlyAgentAndTaskCallsAreCards()
    {
        QFETCH(QString, tool);
        QFETCH(bool, card);
        Fixture f;
        f.makeTab();
        f.makeView();
        f.feed().apply(feedEvent(1, u"tool_use"_s,
                                 {{u"name"_s, tool},
                                  {u"toolUseId"_s, u"toolu-x"_s},
                                  {u"input"_s, QJsonObject{{u"description"_s, u"Проверить тесты"_s}, {u"prompt"_s, u"…"_s}}}}));
        QCOMPARE(f.model().count(), 1);
        QCoreApplication::processEvents();
        const QRectF row = f.feedView().rowRect(0).translated(0, -f.feedView().scrollOffset());
        QTest::mouseClick(f.feedView().viewport(), Qt::LeftButton, {}, row.center().toPoint());
        // The other tools also make a row, and it gets the same click in its centre, so the
        // outcome depends on the tool's name alone.
        QCOMPARE(f.view->agentsRoute().has_value(), card);
        if (card)
            QCOMPARE(f.view->agentsRoute()->path, QStringList{u"toolu-x"_s});
    }

    // ---- against the console

    void openingAChatShowsItsHistory()
    {
        Fixture f;
        // The order counts: the store must know the console's sessions and the workspace must have
        // restored its tabs before a chat can be opened in it.
        test::await(f.store->refresh());
        test::await(f.workspace->restore());
        QVERIFY(test::await(f.workspace->openSession(kChat)));
        QCOMPARE(f.workspace->tabs().size(), 1);
        // The workspace made this tab with its controller; the view is put on that very tab, so
        // makeTab() is not used here.
        f.tab = f.workspace->tabs().first();
        f.makeView();
        QTRY_VERIFY(f.controller().loaded());
        QTRY_VERIFY(f.model().count() > 0);
        const QList<FeedRow> topLevel = f.controller().topLevelRows();
        QCOMPARE(f.model().extra(), SessionFeedModel::Extra::none);
        QCOMPARE(f.model().count(), topLevel.size());
        for (qsizetype i = 0; i < topLevel.size(); ++i)
            QCOMPARE(f.model().rowId(i), topLevel[i].id());
        // It opens at its end.
        QTRY_VERIFY(f.feedView().geometryNow().toEnd <= 1);
        QVERIFY(f.feedView().visibleRows().second == f.model().count() - 1);
    }

    // A question and a permission both pending: Ctrl+Return answers the question while the
    // focus is in its panel, and allows the first permission anywhere else. Also run under the
    // GNOME desktop's keys (see CMakeLists.txt).
    void ctrlReturnOwners_data()
    {
        QTest::addColumn<bool>("inQuestion");
        QTest::newRow("focus in the question panel") << true;
        QTest::newRow("focus in the composer") << false;
    }
    void ctrlReturnOwners()
    {
        QFETCH(bool, inQuestion);
        Fixture f;
        f.makeTab();
        f.makeView();
        f.view->activateWindow();
        // The key goes to the widget that has the focus, and focus is given only in an active
        // window.
        QVERIFY(QTest::qWaitForWindowActive(f.view.get()));
        QJsonObject question = questionPayload(u"q-1"_s);
        // Several may be picked: the panel answers with its button, not on a click.
        QJsonArray questions = question.value(u"questions"_s).toArray();
        QJsonObject first = questions[0].toObject();
        first.insert(u"multiSelect"_s, true);
        questions[0] = first;
        question.insert(u"questions"_s, questions);
        f.feed().apply(feedEvent(1, u"question"_s, question));
        f.feed().apply(feedEvent(2, u"permission_request"_s, {{u"requestId"_s, u"p-1"_s}, {u"name"_s, u"Bash"_s}}));
        QTRY_VERIFY(f.view->questionPanel()->isVisible() && f.view->permissionPanel()->isVisible());
        auto* own = f.view->questionPanel()->findChild<QLineEdit*>(u"questionOwn"_s);
        QVERIFY(own);
        own->setFocus();
        // Typed in both cases, so the question could be answered either way. When the focus is in
        // the composer it is then the focus alone that keeps the question from being sent.
        own->insert(u"да"_s);
        if (!inQuestion) {
            f.view->composer()->focusField();
            QTRY_VERIFY(f.view->composer()->field()->hasFocus());
        }
        QWidget* focused = QApplication::focusWidget();
        // Sent to the widget in focus and not to a panel, so the key takes the path it takes for a
        // user, shortcuts included.
        QTest::keyClick(focused, Qt::Key_Return, Qt::ControlModifier);
        const QByteArray decided = inQuestion ? "/answer" : "/permission";
        const QByteArray untouched = inQuestion ? "/permission" : "/answer";
        QVERIFY(f.console.waitForRequest([&](const console::RecordedRequest& r) {
            return r.method == "POST" && r.rawPath.endsWith(decided);
        }));
        // Real time for a wrong second request to arrive. Without it the loop below could pass
        // only because it looked too early.
        QTest::qWait(100);
        for (const console::RecordedRequest& r : f.console.requests())
            QVERIFY2(!r.rawPath.endsWith(untouched), r.rawPath.constData());
        // The other request is still waiting for its answer.
        if (inQuestion)
            QCOMPARE(f.feed().pendingPermissions().size(), 1);
        else
            QVERIFY(f.feed().pendingQuestion());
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
        // The flag is kept by the fixture and applied in makeView(), so the look is set before the
        // window is shown.
        Fixture f(dark);
        // The scripted chat up to its open permission request, with the agent at work.
        f.console.resetSession(kChat);
        const QList<QJsonObject> log = ScriptedChat::eventLog();
        // The log counts from 0 and sequence numbers from 1, so taking that many entries ends with
        // the permission request itself and leaves it unanswered.
        for (qint64 i = 0; i < ScriptedChat::permissionRequestSeq; ++i)
            f.console.appendEvent(kChat, log[i]);
        test::await(f.store->refresh());
        test::await(f.workspace->restore());
        QVERIFY(test::await(f.workspace->openSession(kChat)));
        f.tab = f.workspace->tabs().first();
        f.makeView(true, {900, 700});
        QTRY_VERIFY(f.controller().loaded());
        QTRY_VERIFY(f.view->permissionPanel()->isVisible());
        f.view->setDraft(u"Проверь ещё форму регистрации"_s);
        QTRY_VERIFY(f.feedView().geometryNow().toEnd <= 1);
        const QString suffix = dark ? u"dark"_s : u"light"_s;
        test::saveShot(f.view.get(), u"chat-view-large-"_s + suffix);
        f.view->resize(560, 480);
        QCoreApplication::processEvents();
        // A smaller window wraps the text into taller rows, and the feed has to find its end again
        // before the picture is taken.
        QTRY_VERIFY(f.feedView().geometryNow().toEnd <= 1);
        test::saveShot(f.view.get(), u"chat-view-small-"_s + suffix);
    }

    // Both shot tests run over the same two looks, so the rows are shared.
    void questionShots_data() { shots_data(); }
    void questionShots()
    {
        QFETCH(bool, dark);
        Fixture f(dark);
        // The scripted chat up to its open question, with the chat's task on top.
        f.console.resetSession(kChat);
        const QList<QJsonObject> log = ScriptedChat::eventLog();
        for (qint64 i = 0; i < ScriptedChat::questionSeq; ++i)
            f.console.appendEvent(kChat, log[i]);
        test::await(f.store->refresh());
        test::await(f.workspace->restore());
        QVERIFY(test::await(f.workspace->openSession(kChat)));
        f.tab = f.workspace->tabs().first();
        // Fills in the optional fields that taskWith() leaves alone, so the card in the picture
        // shows all its lines.
        ProjectTask task = taskWith({kChat});
        task.title = u"Пароль с пробелом в форме входа"_s;
        task.summary = u"пароль больше не обрезается"_s;
        task.remaining = u"обновить старый тест формы входа"_s;
        task.author = u"Аня"_s;
        task.createdAt = ScriptedChat::startTs;
        f.workspace->setTask(Workspace::TaskRef{ScriptedChat::projectId, task});
        f.makeView(true, {900, 760});
        QTRY_VERIFY(f.controller().loaded());
        QTRY_VERIFY(f.view->questionPanel()->isVisible());
        // Set by hand after loading, so that the working line is there beside the open question.
        f.feed().setState(SessionState::running);
        // Gives the working line some seconds to show; the clock is fake, so each run gives the
        // same number.
        f.clock.advance(7s);
        QCoreApplication::processEvents();
        QTRY_VERIFY(f.feedView().geometryNow().toEnd <= 1);
        const QString suffix = dark ? u"dark"_s : u"light"_s;
        test::saveShot(f.view.get(), u"chat-view-question-"_s + suffix);
    }
};

} // namespace zuvex

// Makes the QApplication that widgets need and runs the slots. The class with Q_OBJECT lives in a
// .cpp file, so the generated .moc has to be included after it, or its meta-object would be
// missing at link time.
QTEST_MAIN(zuvex::TestChatView)
#include "tst_chat_view.moc"
