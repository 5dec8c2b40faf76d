/*
 * Drives a chat feed widget through real mouse, wheel, keyboard and resize events and checks what
 * it shows, how far it is scrolled and how many rows it lays out. In the tests built on the
 * fixture, a scripted console serves the chat, a session controller turns its socket frames into
 * feed rows, and the feed widget paints them through a model and one painter per row. Sequenced
 * events go through the console or straight into the feed, while text deltas carry no sequence
 * number, so tests wait for their visible effect instead. Two painter tests skip all of this and
 * lay out or paint a single row directly.
 */
#include "App/Kit/FeedRichText.h"
#include "App/Kit/FeedView.h"
#include "App/Kit/Theme.h"
#include "App/Platform/Preferences.h"
#include "App/Session/AgentsButton.h"
#include "App/Session/ChatFeed.h"
#include "App/Session/FeedLook.h"
#include "App/Session/FeedRowPainters.h"
#include "App/Session/SessionFeedModel.h"
#include "App/Session/ToEndButton.h"
#include "ZuvexCore/Live/SessionController.h"
#include "ZuvexCore/Relay/UrlSession.h"
#include "ZuvexCore/Support/Clock.h"
#include "ZuvexCore/Support/Json.h"
#include "tools/console/ScriptedChat.h"
#include "tools/console/TestConsole.h"
#include "support/LookScope.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QClipboard>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QWheelEvent>

#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using zuvex::console::ScriptedChat;
using zuvex::console::TestConsole;

namespace zuvex {

namespace {

const QString kChat = ScriptedChat::sessionId;
// Milliseconds since the epoch, one minute after the script's start. The controller's clock and
// the default event time both use it, so events pushed without a time of their own happen "now".
const double kNow = ScriptedChat::startTs + 60000;

// Builds an event without a seq. The console assigns one in push(), and apply() inserts one
// itself.
QJsonObject ev(const char* type, QJsonObject payload, double ts = kNow)
{
    return QJsonObject{{u"type"_s, QString::fromLatin1(type)}, {u"payload"_s, payload}, {u"ts"_s, ts}};
}

// The id and the project must be those the console serves: startLive() waits for a socket opened
// on this very chat id.
RelaySession scriptedSession()
{
    RelaySession s;
    s.id = kChat;
    s.projectId = ScriptedChat::projectId;
    s.title = u"Пароль с пробелом в форме входа"_s;
    return s;
}

//! Saves a picture of a widget when ZUVEX_SHOTS names a folder.
void shot(QWidget* widget, const QString& name)
{
    const QString folder = qEnvironmentVariable("ZUVEX_SHOTS");
    if (folder.isEmpty())
        return;
    // Creates missing parent folders too and does nothing when the folder is already there.
    QDir().mkpath(folder);
    widget->grab().save(folder + u'/' + name + u".png"_s);
}

//! The scripted chat on the test console, its controller live over the socket, and its feed on
//! screen at 700 × 500.
struct Fixture
{
    // Order matters here: the console must listen before its base URL is read, and the controller
    // must exist before the feed, which is built over the controller's own rows. The controller is
    // not started yet, so a test can still hide or resize the feed before the history arrives.
    Fixture()
    {
        port = console.start();
        Q_ASSERT(port != 0);
        ScriptedChat::install(console);
        controller = std::make_unique<SessionController>(
            scriptedSession(), RelayCredentials{RelayEndpoint(QUrl(console.baseUrl())), u"tok-1"_s, u"dev-1"_s},
            &urlSession, &clock);
        // Time stands still at kNow for the controller, whatever the machine's clock says.
        controller->setNow([] { return QDateTime::fromMSecsSinceEpoch(qint64(kNow), Qt::UTC); });
        preferences = Preferences::inMemory();
        feed = std::make_unique<ChatFeed>(controller->feed(), preferences.get());
        feed->resize(700, 500);
        feed->show();
    }
    // The feed goes first because it points at the controller's rows and at the preferences. The
    // controller goes next, while the console, the clock and the URL session it uses are still
    // alive.
    ~Fixture()
    {
        feed.reset();
        controller.reset();
        // Gives queued work left by the two, such as deferred deletes and socket closing, several
        // turns of the event loop before the console is destroyed.
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
    }

    // Returns once the history is loaded and exactly one socket is open for the chat. Without the
    // socket, a raw frame sent by delta() would have no one to reach. Returns false when the wait
    // times out.
    bool startLive()
    {
        controller->start();
        return QTest::qWaitFor([&] { return controller->loaded() && console.webSocketCount(kChat) == 1; });
    }
    // Sends an event the whole way: the console records it, gives it a seq and the controller
    // reads it back from the socket. Success means the feed's cursor has reached that seq, so the
    // row is in the feed when this returns true.
    bool push(QJsonObject e)
    {
        const qint64 seq = console.appendEvent(kChat, std::move(e)).value("seq"_L1).toInteger();
        return QTest::qWaitFor([&] { return controller->feed()->cursor() >= seq; });
    }
    // Sends a piece of streamed text as an ephemeral frame, outside the console's record. It has
    // no seq to wait for and returns at once, so the caller must wait for the text or the row to
    // appear.
    void delta(const QString& text)
    {
        console.sendRawFrame(kChat, QJsonDocument(QJsonObject{{u"kind"_s, u"ephemeral"_s},
                                                              {u"event"_s, QJsonObject{{u"type"_s, u"text_delta"_s},
                                                                                       {u"text"_s, text}}}})
                                        .toJson(QJsonDocument::Compact));
    }
    FeedView* view() const { return feed->view(); }
    //! Adds user and assistant rows until the feed is several screens long.
    bool fill(int pairs = 12)
    {
        // Each pair is one short user row and one tall answer with a list, so the default of 12
        // adds 24 rows. The last row afterwards is always an answer, which several tests rely on
        // when they take count - 1 or count - 2.
        for (int i = 0; i < pairs; ++i) {
            if (!push(ev("user", {{u"text"_s, u"Вопрос номер "_s + QString::number(i)}})))
                return false;
            if (!push(ev("text", {{u"text"_s, u"Ответ номер "_s + QString::number(i)
                                                 + u": несколько строк текста, чтобы строка была выше.\n\n"
                                                   "- пункт один\n- пункт два"_s}})))
                return false;
        }
        return true;
    }
    // Distance still to scroll before the end of the feed; tests accept up to 1 to allow for
    // rounding.
    qreal toEnd() const { return view()->geometryNow().toEnd; }
    //! Applies an event to the chat's feed at once, as the controller does with one from the socket.
    void apply(const char* type, QJsonObject payload)
    {
        // Skips the console and the socket, so the row exists when this returns and no event loop
        // turn has passed. The console does not learn of the event, and the seq is simply the next
        // one after the cursor.
        QJsonObject event = ev(type, std::move(payload));
        event.insert(u"seq"_s, controller->feed()->cursor() + 1);
        controller->feed()->apply(json::decode<RelayEvent>(event));
    }
    //! The view row of a feed row id.
    qsizetype rowOf(const QString& id) const
    {
        for (qsizetype i = 0; i < feed->model()->count(); ++i)
            if (feed->model()->rowId(i) == id)
                return i;
        // No such row, for instance because the id belongs to a subagent's row that the main feed
        // leaves out.
        return -1;
    }
    //! A viewport point inside the row's first text at a character position.
    QPoint textPoint(qsizetype row, int position, int text = 0)
    {
        // Goes from a character to a pixel in steps: document position, line within its block,
        // point in the document, point in the row, point in the feed, and last the viewport by
        // taking off the scroll offset. A block's sideways offset is not included, so a caller
        // that has scrolled a block must subtract it. The row has to be on screen for a click at
        // the result to reach it.
        const FeedRowPainter* painter = view()->painterFor(row);
        const QTextDocument* doc = painter->text(text);
        // A cursor can only be made on a non-const document; it is used here to find the block and
        // edits nothing.
        QTextCursor cursor(const_cast<QTextDocument*>(doc));
        cursor.setPosition(position);
        const QTextBlock block = cursor.block();
        // Line lookups count from the start of the block, not of the document. For a block that
        // starts at 20, document position 26 is position 6 here.
        const QTextLine line = block.layout()->lineForTextPosition(position - block.position());
        // A layout's own position is relative to its frame; the block's rectangle is not.
        const QPointF layoutOrigin = doc->documentLayout()->blockBoundingRect(block).topLeft()
            - block.layout()->boundingRect().topLeft();
        // Half the line height down lands in the middle of the line, away from its neighbours.
        const QPointF inDoc = layoutOrigin + QPointF(line.cursorToX(position - block.position()), line.y() + line.height() / 2);
        const QRectF rect = view()->rowRect(row);
        return (rect.topLeft() + painter->textOrigin(text) + inDoc - QPointF(0, view()->scrollOffset())).toPoint();
    }

    // Members are destroyed in reverse order, so what others point to is declared first: the clock
    // before the URL session, and both before the controller. Moving the controller above them
    // would leave it with dangling pointers.
    TestConsole console;
    quint16 port = 0;
    FakeClock clock;
    UrlSession urlSession{{15s, 45s}, &clock};
    std::unique_ptr<SessionController> controller;
    std::unique_ptr<Preferences> preferences;
    std::unique_ptr<ChatFeed> feed;
};

} // namespace

// Private slots run as tests, and a slot ending in _data supplies the rows for its namesake. A
// test that needs a live chat builds its own Fixture, so no feed, socket or scroll position
// carries over from one test to the next.
class TestChatFeed : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void opensAtItsEndAndFollowsNewRows()
    {
        Fixture f;
        QVERIFY(f.startLive());
        QVERIFY(f.fill());
        QVERIFY(f.view()->following());
        // More than three screens of 500, so being at the end is a real scroll position and not
        // just a feed that fits.
        QVERIFY(f.view()->contentHeight() > 3 * 500);
        QVERIFY(f.toEnd() <= 1);
        QVERIFY(!f.feed->toEndButton()->isVisible());
        const auto [first, last] = f.view()->visibleRows();
        QCOMPARE(last, f.feed->model()->count() - 1);
        QVERIFY(first > 0);
        // Laid-out rows are a bounded cache; those on screen stay.
        f.view()->setCacheLimit(4);
        QVERIFY(f.fill(4));
        // The cache may hold one row over its limit of 4, or as many rows as are on screen when
        // that is more. With 7 rows visible the bound is max(5, 7) = 7.
        QVERIFY(f.view()->cachedPainterCount() <= std::max<qsizetype>(4 + 1, last - first + 1));
        QVERIFY(f.push(ev("text", {{u"text"_s, u"Новая строка в конце ленты"_s}})));
        QVERIFY(f.toEnd() <= 1);
    }

    // Following has two thresholds, so that it does not flicker at one edge. It survives 40 above
    // the end and is lost at 300; once lost, 30 is still too far and 24 brings it back.
    void scrolledUpStaysWhileRowsArrive()
    {
        Fixture f;
        QVERIFY(f.startLive());
        QVERIFY(f.fill());
        QScrollBar* bar = f.view()->verticalScrollBar();
        // 40 points up keeps following: 40 is not more than 64.
        bar->setValue(bar->maximum() - 40);
        QVERIFY(f.view()->following());
        bar->setValue(bar->maximum() - 300);
        QVERIFY(!f.view()->following());
        QTRY_VERIFY(f.feed->toEndButton()->isVisible());
        const qsizetype first = f.view()->visibleRows().first;
        // How far the top of the screen cuts into the first visible row. Comparing this and the
        // row index, not the raw scroll value, tells whether the reader's text stayed put.
        const qreal offsetInRow = f.view()->scrollOffset() - f.view()->rowRect(first).top();
        QVERIFY(f.push(ev("text", {{u"text"_s, u"Пришло, пока читали выше"_s}})));
        QVERIFY(f.push(ev("user", {{u"text"_s, u"И ещё одна"_s}})));
        QCOMPARE(f.view()->visibleRows().first, first);
        QCOMPARE(f.view()->scrollOffset() - f.view()->rowRect(first).top(), offsetInRow);
        // Back to 30 points above the end does not follow again; 24 does.
        bar->setValue(bar->maximum() - 30);
        QVERIFY(!f.view()->following());
        bar->setValue(bar->maximum() - 24);
        QVERIFY(f.view()->following());
        QTRY_VERIFY(!f.feed->toEndButton()->isVisible());
    }

    void toEndButtonScrollsToTheEnd()
    {
        Fixture f;
        QVERIFY(f.startLive());
        QVERIFY(f.fill());
        QScrollBar* bar = f.view()->verticalScrollBar();
        bar->setValue(0);
        QVERIFY(!f.view()->following());
        ToEndButton* button = f.feed->findChild<ToEndButton*>(u"toEndButton"_s);
        QVERIFY(button);
        QTRY_VERIFY(button->isVisible());
        QTest::qWait(200); // the button's entrance
        shot(f.feed.get(), u"chat-feed-to-end-button"_s);
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(f.view()->following());
        // One jump for one click: the button goes through the view's jump to the end.
        QCOMPARE(f.view()->jumps(), 1);
        QTRY_VERIFY(f.toEnd() <= 1);
        QVERIFY(!button->isVisible());
        // An inactive screen never shows the button.
        bar->setValue(0);
        f.feed->setActive(false);
        QVERIFY(!f.view()->following());
        QVERIFY(!button->isVisible());
    }

    void streamedDeltaGrowsOneRowAndKeepsTheEnd()
    {
        Fixture f;
        QVERIFY(f.startLive());
        QVERIFY(f.fill());
        // Row indexes start at 0, so the count before the first delta is also the index of the row
        // that delta creates.
        const qsizetype rows = f.feed->model()->count();
        f.delta(u"Сейчас "_s);
        QTRY_COMPARE(f.feed->model()->count(), rows + 1);
        // Taken once the streaming row exists, so the layouts of the rows filled in earlier do not
        // count against the limit below.
        const qint64 layouts = f.view()->layoutCount();
        for (int i = 0; i < 30; ++i)
            f.delta(u"ещё немного текста, который растёт строка за строкой. "_s);
        const qsizetype row = rows;
        // Each delta is 54 characters after an opening 7, so the text passes 1000 on the 19th of
        // the 30: 7 + 19 × 54 = 1033.
        QTRY_VERIFY(f.controller->feed()->rows().last().as<FeedRow::Assistant>()->text.size() > 1000);
        QTRY_VERIFY(f.toEnd() <= 1);
        // Each delta laid out the streaming row only.
        QVERIFY(f.view()->layoutCount() - layouts <= 31);
        const auto* painter = f.view()->painterFor(row);
        QVERIFY(painter->text(0)->toPlainText().startsWith(u"Сейчас ещё немного"_s));
    }

    void deltaWhileSelectingKeepsTheSelection()
    {
        Fixture f;
        QVERIFY(f.startLive());
        QVERIFY(f.fill(3));
        f.delta(u"Начало ответа"_s);
        QTRY_VERIFY(f.controller->feed()->streamingAssistantId().has_value());
        // The streamed answer is the last row, so count - 2 is the finished answer above it, whose
        // text starts with "Ответ номер 2".
        const qsizetype row = f.rowOf(u"u-x"_s) >= 0 ? 0 : f.feed->model()->count() - 2;
        QWidget* viewport = f.view()->viewport();
        QTest::mousePress(viewport, Qt::LeftButton, {}, f.textPoint(row, 0));
        QTest::mouseMove(viewport, f.textPoint(row, 6));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, f.textPoint(row, 6));
        // Positions 0 to 6 cover the five letters and the space after them.
        QCOMPARE(f.view()->selectedText(), u"Ответ "_s);
        f.delta(u" и продолжение"_s);
        QTRY_VERIFY(f.controller->feed()->rows().last().as<FeedRow::Assistant>()->text.endsWith(u"продолжение"_s));
        QCOMPARE(f.view()->selectedText(), u"Ответ "_s);
    }

    void copiesASelectionAcrossRows()
    {
        Fixture f;
        QVERIFY(f.startLive());
        QVERIFY(f.fill(2));
        const qsizetype last = f.feed->model()->count() - 1;
        QWidget* viewport = f.view()->viewport();
        // From "Вопрос номер 1" in the user bubble to the end of the answer below it.
        const QPoint from = f.textPoint(last - 1, 0);
        // A document's character count includes its final paragraph mark, so the last place a
        // cursor can stand is one less.
        const int end = f.view()->painterFor(last)->text(0)->characterCount() - 1;
        const QPoint to = f.textPoint(last, end);
        QTest::mousePress(viewport, Qt::LeftButton, {}, from);
        QTest::mouseMove(viewport, from + QPoint(8, 0));
        QTest::mouseMove(viewport, to);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
        // Emptied first, so whatever is found afterwards was put there by the copy shortcut.
        QApplication::clipboard()->clear();
        QTest::keySequence(f.view(), QKeySequence::Copy);
        const QString copied = QApplication::clipboard()->text();
        // Rows are joined by an empty line in the copied text.
        QVERIFY2(copied.startsWith(u"Вопрос номер 1\n\nОтвет номер 1"_s), qPrintable(copied));
        QVERIFY2(copied.endsWith(u"пункт два"_s), qPrintable(copied));
        // A plain click clears the selection.
        QTest::mouseClick(viewport, Qt::LeftButton, {}, from);
        QVERIFY(!f.view()->hasSelection());
    }

    void doubleClickSelectsAWordAndAHiddenFeedDropsItsLayouts()
    {
        Fixture f;
        // Every row measured keeps its layout here, so that hiding has many to drop.
        f.view()->setCacheLimit(1000);
        QVERIFY(f.startLive());
        QVERIFY(f.fill(6));
        const qsizetype last = f.feed->model()->count() - 1;
        const int at = f.view()->painterFor(last)->text(0)->toPlainText().indexOf(u"несколько"_s);
        // Three characters into the word, so the selection has to grow in both directions to cover
        // it.
        QTest::mouseDClick(f.view()->viewport(), Qt::LeftButton, {}, f.textPoint(last, at + 3));
        QCOMPARE(f.view()->selectedText(), u"несколько"_s);
        f.view()->measureAll();
        // The six pairs give only 12 rows; the rest come from the scripted history.
        QVERIFY(f.view()->cachedPainterCount() > 20);
        const auto [first, lastVisible] = f.view()->visibleRows();
        f.feed->hide();
        // Once hidden, the feed may keep no more layouts than the rows that were on screen.
        QVERIFY(f.view()->cachedPainterCount() <= lastVisible - first + 1);
        f.feed->show();
        QCOMPARE(f.view()->visibleRows().second, last);
    }

    // The same checks run over a tool's output and over a code block in an answer. The text column
    // is the index of the row's text that holds the lines, and the part column is the id of its
    // sideways-scrolling block.
    void longLinesScrollSidewaysInsideTheirBlock_data()
    {
        QTest::addColumn<bool>("code");
        QTest::addColumn<int>("text");
        QTest::addColumn<int>("part");
        QTest::newRow("tool output") << false << 1 << 2;
        QTest::newRow("code block") << true << 0 << 1;
    }
    void longLinesScrollSidewaysInsideTheirBlock()
    {
        QFETCH(bool, code);
        QFETCH(int, text);
        QFETCH(int, part);
        Fixture f;
        QVERIFY(f.startLive());
        // 7 + 60 × 6 + 5 = 372 characters on one line, with distinct words at both ends so each
        // end can be found again in the painted document.
        const QString longLine = u"ПЕРВОЕ "_s + u"слово "_s.repeated(60) + u"КОНЕЦ"_s;
        const QString lines = longLine + u"\nВТОРАЯ строка"_s;
        if (code) {
            QVERIFY(f.push(ev("text", {{u"text"_s, u"Вот команда:\n\n```sh\n"_s + lines + u"\n```"_s}})));
        } else {
            // A tool's output belongs to the row of its call: the result names the same toolUseId,
            // and the call has to come first.
            QVERIFY(f.push(ev("tool_use", {{u"toolUseId"_s, u"t-1"_s}, {u"name"_s, u"Bash"_s},
                                           {u"input"_s, QJsonObject{{u"command"_s, u"ls"_s}}}})));
            QVERIFY(f.push(ev("tool_result", {{u"toolUseId"_s, u"t-1"_s}, {u"content"_s, lines}})));
        }
        const qsizetype row = f.feed->model()->count() - 1;
        const FeedRowPainter* painter = f.view()->painterFor(row);
        const QTextDocument* doc = painter->text(text);
        // Gives -1 when the word is missing, because a failed search returns a null cursor; the
        // check below then fails before any position is used.
        const auto at = [&](const QString& word) { return doc->find(word).selectionStart(); };
        const int first = at(u"ПЕРВОЕ"_s);
        const int end = at(u"КОНЕЦ"_s);
        const int second = at(u"ВТОРАЯ"_s);
        QVERIFY(first >= 0 && end > first && second > end);
        // The long line is one line, wider than the block that shows it.
        const QTextBlock block = doc->findBlock(first);
        // Equal line numbers at both ends mean the line was not wrapped.
        QCOMPARE(block.layout()->lineForTextPosition(end - block.position()).lineNumber(),
                 block.layout()->lineForTextPosition(first - block.position()).lineNumber());
        FeedSideways sideways;
        for (const FeedSideways& candidate : painter->sideways())
            if (candidate.id == part)
                sideways = candidate;
        QVERIFY(sideways.maxOffset() > 200);
        // The block's viewport is in row coordinates, so it is compared with the row's width and
        // later needs the row's top left added to reach the screen.
        QVERIFY(sideways.viewport.right() <= f.view()->rowRect(row).width());

        // Selecting down to the next line copies the whole long line, hidden part included.
        QWidget* viewport = f.view()->viewport();
        QTest::mousePress(viewport, Qt::LeftButton, {}, f.textPoint(row, first, text));
        QTest::mouseMove(viewport, f.textPoint(row, first, text) + QPoint(8, 0));
        QTest::mouseMove(viewport, f.textPoint(row, second, text));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, f.textPoint(row, second, text));
        // The selection ends before the first character of the second line, so it takes in the
        // line break as well.
        QCOMPARE(f.view()->selectedText(), longLine + u'\n');

        // Shift + wheel over the block scrolls it sideways, not the feed.
        const QRectF rect = f.view()->rowRect(row);
        const QPointF middle = sideways.viewport.center() + rect.topLeft() - QPointF(0, f.view()->scrollOffset());
        // Remembered so that the feed itself can be shown not to have moved while the block
        // scrolls.
        const qreal top = f.view()->scrollOffset();
        // Sends one wheel event at the middle of the block. An angle of 120 is one notch of an
        // ordinary wheel; a negative angle with Shift moves the block towards its right end.
        const auto wheel = [&](int angle, Qt::KeyboardModifiers modifiers) {
            QWheelEvent event(middle, viewport->mapToGlobal(middle), QPoint(), QPoint(0, angle), Qt::NoButton,
                              modifiers, Qt::NoScrollPhase, false);
            QApplication::sendEvent(viewport, &event);
        };
        wheel(-120, Qt::ShiftModifier);
        // One notch is 40 points, and the notch back returns to exactly 0.
        QCOMPARE(f.view()->sidewaysOffset(row, part), 40.0);
        QCOMPARE(f.view()->scrollOffset(), top);
        wheel(120, Qt::ShiftModifier);
        QCOMPARE(f.view()->sidewaysOffset(row, part), 0.0);

        // Dragging the indicator under the block moves it to its end; a double click there
        // finds the word under the pointer.
        const QPointF track(sideways.viewport.left() + 12, sideways.viewport.bottom() - 5);
        const QPoint grip = (track + rect.topLeft() - QPointF(0, f.view()->scrollOffset())).toPoint();
        QTest::mousePress(viewport, Qt::LeftButton, {}, grip);
        // Far past the right edge on purpose: the offset must stop at its maximum instead of
        // following the pointer.
        QTest::mouseMove(viewport, grip + QPoint(3000, 0));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, grip + QPoint(3000, 0));
        const qreal offset = f.view()->sidewaysOffset(row, part);
        QCOMPARE(offset, sideways.maxOffset());
        // textPoint() knows nothing of sideways scrolling, so the block's offset is taken off to
        // find where the word now stands on screen.
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, f.textPoint(row, end + 2, text) - QPoint(int(offset), 0));
        QCOMPARE(f.view()->selectedText(), u"КОНЕЦ"_s);
        // The pointer over the block shows its thin indicator.
        QMouseEvent hover(QEvent::MouseMove, middle, viewport->mapToGlobal(middle), Qt::NoButton, Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(viewport, &hover);
        shot(f.feed.get(), u"chat-feed-sideways-"_s + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'));
    }

    // Hiding comes before startLive(), so the history, the filled rows and the streamed text all
    // arrive at a feed that has never laid out a row since then.
    void aHiddenFeedLaysNothingOutUntilShown()
    {
        Fixture f;
        f.feed->hide();
        QVERIFY(f.startLive());
        QVERIFY(f.fill());
        f.delta(u"Печатаю ответ"_s);
        QTRY_VERIFY(f.controller->feed()->streamingAssistantId().has_value());
        QVERIFY(f.push(ev("text", {{u"text"_s, u"Готовый ответ"_s}})));
        QCOMPARE(f.view()->layoutCount(), 0);
        QCOMPARE(f.view()->cachedPainterCount(), 0);
        f.feed->show();
        QVERIFY(f.toEnd() <= 1);
        const auto [first, last] = f.view()->visibleRows();
        QCOMPARE(last, f.feed->model()->count() - 1);
        // Rows on screen must have a measured height after showing, not an estimated one.
        for (qsizetype row = first; row <= last; ++row)
            QVERIFY(f.view()->isExact(row));
        // Room for two layouts per visible row and two more: with 5 rows on screen, at most 12.
        // The rows above the screen must stay estimates.
        QVERIFY(f.view()->layoutCount() <= 2 * (last - first + 1) + 2);
    }

    // Deltas go straight into the feed in one loop that never returns to the event loop, so no
    // frame can come between them.
    void deltasOfOneFrameAreLaidOutOnce()
    {
        Fixture f;
        QVERIFY(f.startLive());
        QVERIFY(f.fill(3));
        f.delta(u"Начало ответа"_s);
        QTRY_VERIFY(f.controller->feed()->streamingAssistantId().has_value());
        // Lets the first delta's own layout happen, and measureAll() then finishes the remaining
        // rows, so that nothing but the 40 deltas can raise the count.
        QTest::qWait(40);
        f.view()->measureAll();
        const qint64 before = f.view()->layoutCount();
        for (int i = 0; i < 40; ++i)
            f.controller->feed()->appendTextDelta(u" слово"_s + QString::number(i));
        // One layout for all of them, at the next frame, and it shows the last.
        QCOMPARE(f.view()->layoutCount(), before);
        QTRY_VERIFY(f.view()->layoutCount() > before);
        // A further wait gives a second, unwanted layout time to show itself before the exact
        // count is checked.
        QTest::qWait(40);
        QCOMPARE(f.view()->layoutCount(), before + 1);
        const qsizetype row = f.feed->model()->count() - 1;
        QVERIFY(f.view()->painterFor(row)->text(0)->toPlainText().endsWith(u"слово39"_s));
        QVERIFY(f.toEnd() <= 1);
    }

    // Applied directly and not through push(), because push() would run the event loop and let
    // later slices be written before the first one is examined.
    void aHugeAnswerIsWrittenInSlices()
    {
        Fixture f;
        QVERIFY(f.startLive());
        QVERIFY(f.fill(3));
        // Ten slices long with no space or line break, so there is no natural place to cut the
        // text.
        const QString word(10 * FeedRichText::sliceChars, u'щ');
        f.apply("text", {{u"text"_s, word}});
        const qsizetype row = f.feed->model()->count() - 1;
        // What the arrival wrote and laid out is one slice; the rest follows between events.
        const FeedRowPainter* painter = f.view()->painterFor(row);
        QVERIFY(painter->pending());
        const QString first = FeedRichText::plainText(*painter->text(0), 0, painter->text(0)->characterCount() - 1);
        // The 64 leaves some slack over the slice size.
        QVERIFY(first.size() <= FeedRichText::sliceChars + 64);
        const qreal firstHeight = f.view()->rowRect(row).height();
        // The slices are written while this wait runs the event loop. The painter is asked for
        // anew on each try, and again below, and the earlier pointer is not relied on.
        QTRY_VERIFY_WITH_TIMEOUT(!f.view()->painterFor(row)->pending(), 20000);
        painter = f.view()->painterFor(row);
        const QTextDocument* doc = painter->text(0);
        // Line breaks are taken out before comparing, as the word itself has none and the written
        // text may be divided into blocks.
        QCOMPARE(FeedRichText::plainText(*doc, 0, doc->characterCount() - 1).remove(u'\n'), word);
        QVERIFY(f.view()->rowRect(row).height() > 5 * firstHeight);
        QVERIFY(f.toEnd() <= 1);
    }

    // Swaps in a feed of equal length whose rows have shifted, the case where a layout kept by
    // position would show the wrong row. With no live session the eight rows come from apply()
    // alone.
    void aRebuiltFeedShowsItsOwnRows()
    {
        Fixture f;
        for (int i = 0; i < 4; ++i) {
            f.apply("user", {{u"text"_s, u"Вопрос номер "_s + QString::number(i)}});
            f.apply("text", {{u"text"_s, u"Ответ номер "_s + QString::number(i)
                                             + u": несколько строк текста, чтобы строка была выше.\n\n"
                                               "- пункт один\n- пункт два"_s}});
        }
        QCoreApplication::processEvents();
        // The console's record lacks the first answer and holds one more at the end: every row
        // after the gap moves up one place with its id, announced as replaced in place.
        SessionFeed rebuilt;
        // The live list, read before assign() replaces its content; the comparisons with it have
        // to stay above that call.
        const QList<FeedRow>& rows = f.controller->feed()->rows();
        bool skipped = false;
        for (const FeedRow& row : rows) {
            const FeedRow::Assistant* answer = row.as<FeedRow::Assistant>();
            const FeedRow::User* user = row.as<FeedRow::User>();
            QVERIFY(answer || user);
            if (answer && !skipped) {
                skipped = true;
                continue;
            }
            QJsonObject event = ev(user ? "user" : "text", {{u"text"_s, user ? user->text : answer->text}});
            // Each event keeps its seq, and so its row its id.
            event.insert(u"seq"_s, row.id().mid(1).toLongLong());
            rebuilt.apply(json::decode<RelayEvent>(event));
        }
        QJsonObject last = ev("text", {{u"text"_s, u"Ответ, которого лента ещё не видела."_s}});
        last.insert(u"seq"_s, f.controller->feed()->cursor() + 1);
        rebuilt.apply(json::decode<RelayEvent>(last));
        // Eight rows less the first answer plus the new one is eight again. Index 1 held that
        // answer and now holds the second question, so its id differs.
        QCOMPARE(rebuilt.rows().size(), rows.size());
        QVERIFY(rebuilt.rows()[1].id() != rows[1].id());
        QSignalSpy reset(f.feed->model(), &FeedViewModel::reset);
        f.controller->feed()->assign(rebuilt);
        // No reset was announced, so the view has to work from row changes alone and cannot just
        // throw everything away.
        QCOMPARE(reset.size(), 0);
        QCOMPARE(f.feed->model()->count(), rebuilt.rows().size());
        // What it paints is what a view made fresh over the rebuilt feed paints: each row's own
        // layout at each row's place, none left over from the row that stood there before.
        ChatFeed fresh(&rebuilt, f.preferences.get());
        fresh.resize(f.feed->size());
        fresh.show();
        // The next frame applies the change.
        f.view()->applyChanges();
        QCoreApplication::processEvents();
        QCOMPARE(f.view()->viewport()->grab().toImage(), fresh.view()->viewport()->grab().toImage());
        for (qsizetype row = 0; row < f.feed->model()->count(); ++row) {
            const FeedRowPainter* painter = f.view()->painterFor(row);
            const FeedRow& shown = rebuilt.rows()[row];
            const QString text = shown.as<FeedRow::User>() ? shown.as<FeedRow::User>()->text
                                                           : shown.as<FeedRow::Assistant>()->text;
            // The source of an answer holds list markup that the painted text does not, so only
            // the first 12 characters are compared.
            QCOMPARE(painter->text(0)->toPlainText().left(12), text.left(12));
        }
    }

    void aShownFeedKeepsOnlyTheRowsNearTheScreen()
    {
        Fixture f;
        QVERIFY(f.startLive());
        QVERIFY(f.fill(20));
        f.view()->measureAll();
        // Rows within a screen's height above and below the screen keep their layout.
        const qreal height = f.view()->viewport()->height();
        // The band is three screens tall. With an offset of 2000 and a height of 500 it runs from
        // 1500 to 3000, and a row that only partly overlaps it counts.
        const qreal top = f.view()->scrollOffset() - height;
        const qreal bottom = f.view()->scrollOffset() + 2 * height;
        qsizetype near = 0;
        for (qsizetype row = 0; row < f.feed->model()->count(); ++row)
            near += f.view()->rowRect(row).bottom() > top && f.view()->rowRect(row).top() < bottom;
        // Makes sure the feed is longer than the limit checked next; otherwise a view that kept
        // every row would pass too.
        QVERIFY(f.feed->model()->count() > near + 8);
        QVERIFY(f.view()->cachedPainterCount() <= near + 8);
        QVERIFY(f.view()->cachedPainterCount() >= f.view()->visibleRows().second - f.view()->visibleRows().first + 1);
    }

    void linksOpenOnlyForWebAndMail()
    {
        Fixture f;
        // With opening turned off the view still announces an activated link by signal, and the
        // signal is what the test counts.
        f.view()->openLinks = false;
        QVERIFY(f.startLive());
        QVERIFY(f.push(ev("text", {{u"text"_s, u"[Документация](https://example.com/docs) и [скрипт](javascript:alert(1))"_s}})));
        const qsizetype row = f.feed->model()->count() - 1;
        QSignalSpy links(f.view(), &FeedView::linkActivated);
        QWidget* viewport = f.view()->viewport();
        // Position 3 falls inside the first link's label, since the painted text holds the labels
        // without their addresses.
        QTest::mouseClick(viewport, Qt::LeftButton, {}, f.textPoint(row, 3));
        QCOMPARE(links.size(), 1);
        QCOMPARE(links.at(0).at(0).toUrl(), QUrl(u"https://example.com/docs"_s));
        const int script = f.view()->painterFor(row)->text(0)->toPlainText().indexOf(u"скрипт"_s);
        QTest::mouseClick(viewport, Qt::LeftButton, {}, f.textPoint(row, script + 2));
        // Still one: a click on the javascript link is not announced at all.
        QCOMPARE(links.size(), 1);
    }

    void outputBlockOpensAndKeepsItsStateWhileTheRowExists()
    {
        Fixture f;
        QVERIFY(f.startLive());
        // The failing test run has a long output: five lines show until it is opened.
        const qsizetype row = f.rowOf(u"toolu-3"_s);
        QVERIFY(row >= 0);
        // Puts the top of the row 10 below the top of the screen, so the click computed further
        // down lands inside the viewport.
        f.view()->verticalScrollBar()->setValue(int(f.view()->rowRect(row).top()) - 10);
        const FeedRowPainter* painter = f.view()->painterFor(row);
        QCOMPARE(painter->textCount(), 2);
        // Four line breaks make five lines.
        QCOMPARE(painter->text(1)->toPlainText().count(u'\n'), 4);
        const qreal closed = f.view()->rowRect(row).height();
        const QPoint onOutput = f.textPoint(row, 0, 1);
        QTest::mouseClick(f.view()->viewport(), Qt::LeftButton, {}, onOutput);
        QCOMPARE(f.view()->rowState(u"toolu-3"_s), RowState::outputOpen);
        QVERIFY(f.view()->rowRect(row).height() > closed);
        QVERIFY(f.view()->painterFor(row)->text(1)->toPlainText().count(u'\n') > 4);
        // Dropping every layout keeps the state: it lives in the view by row id.
        f.view()->setCacheLimit(1);
        QVERIFY(f.fill(4));
        QCOMPARE(f.view()->rowState(u"toolu-3"_s), RowState::outputOpen);
        QVERIFY(f.view()->painterFor(row)->text(1)->toPlainText().count(u'\n') > 4);
    }

    void agentCardOpensItsFeedAndTheButtonCountsAgents()
    {
        Fixture f;
        QVERIFY(f.startLive());
        QWidget composer;
        // Declared after its parent, so it is destroyed first and the parent never deletes an
        // object that lives on the stack.
        AgentsButton button(f.controller->feed(), &composer);
        composer.show();
        QVERIFY(!button.isVisible());
        QVERIFY(f.push(ev("tool_use", {{u"name"_s, u"Agent"_s}, {u"toolUseId"_s, u"toolu-a"_s},
                                       {u"input"_s, QJsonObject{{u"description"_s, u"Проверить другие формы"_s},
                                                                {u"subagent_type"_s, u"explorer"_s}}}},
                                 double(QDateTime::currentMSecsSinceEpoch()))));
        QVERIFY(button.isVisible());
        QCOMPARE(button.accessibleName(), u"Агенты · 1"_s);
        QCOMPARE(button.toolTip(), u"Карта агентов: кто работает, сколько и что сделал"_s);
        const qsizetype row = f.rowOf(u"toolu-a"_s);
        QCOMPARE(row, f.feed->model()->count() - 1);
        const FeedRowPainter* card = f.view()->painterFor(row);
        QCOMPARE(card->toolTipAt(QPointF(30, 10)), u"Открыть ленту агента"_s);
        QSignalSpy opened(f.feed.get(), &ChatFeed::openAgent);
        const QRectF rect = f.view()->rowRect(row);
        // The tooltip point above is relative to the row, but a click needs viewport coordinates,
        // hence the row's corner less the scroll offset.
        QTest::mouseClick(f.view()->viewport(), Qt::LeftButton, {},
                          QPoint(int(rect.left()) + 40, int(rect.top() - f.view()->scrollOffset()) + 10));
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.at(0).at(0).toString(), u"toolu-a"_s);
        // The result's agent status ends the agent's run, and the button changes from the number
        // at work to the total for the conversation.
        QVERIFY(f.push(ev("tool_result", {{u"toolUseId"_s, u"toolu-a"_s}, {u"content"_s, u"Других мест нет."_s},
                                          {u"agent"_s, QJsonObject{{u"status"_s, u"completed"_s}}}})));
        QCOMPARE(button.accessibleName(), u"Агенты: 1 за разговор"_s);
    }

    // Two feed widgets read the same session rows. The third constructor argument names a tool
    // call, and the feed made with it shows the rows whose parentToolUseId is that call, while the
    // main feed leaves them out.
    void aSubAgentsFeedShowsOnlyItsOwnRows()
    {
        Fixture f;
        QVERIFY(f.startLive());
        QVERIFY(f.push(ev("tool_use", {{u"name"_s, u"Task"_s}, {u"toolUseId"_s, u"toolu-t"_s},
                                       {u"input"_s, QJsonObject{{u"description"_s, u"Проверить миграции"_s}}}})));
        ChatFeed agentFeed(f.controller->feed(), f.preferences.get(), u"toolu-t"_s);
        agentFeed.resize(600, 400);
        agentFeed.show();
        QCOMPARE(agentFeed.model()->count(), 0);
        // Taken after the Task call, whose own row belongs to the main feed and not to the
        // agent's.
        const qsizetype topLevel = f.feed->model()->count();
        QVERIFY(f.push(ev("text", {{u"text"_s, u"Смотрю миграции."_s}, {u"parentToolUseId"_s, u"toolu-t"_s}})));
        QVERIFY(f.push(ev("tool_use", {{u"name"_s, u"Grep"_s}, {u"toolUseId"_s, u"toolu-g"_s},
                                       {u"input"_s, QJsonObject{{u"pattern"_s, u"ALTER"_s}}},
                                       {u"parentToolUseId"_s, u"toolu-t"_s}})));
        QCOMPARE(agentFeed.model()->count(), 2);
        QCOMPARE(agentFeed.model()->rowId(1), u"toolu-g"_s);
        QCOMPARE(f.feed->model()->count(), topLevel);
        QVERIFY(agentFeed.view()->painterFor(0)->text(0)->toPlainText().contains(u"Смотрю миграции."_s));
        QVERIFY(f.push(ev("text", {{u"text"_s, u"Главная лента идёт дальше."_s}})));
        QCOMPARE(agentFeed.model()->count(), 2);
        QCOMPARE(f.feed->model()->count(), topLevel + 1);
    }

    // The controller owns the rows, so destroying it removes them under a widget that lives on.
    // The widget must drop to zero rows and still take a resize and a paint.
    void aFeedThatGoesAwayLeavesAnEmptyView()
    {
        Fixture f;
        QVERIFY(f.startLive());
        QVERIFY(f.feed->model()->count() > 0);
        f.controller.reset();
        QCOMPARE(f.feed->model()->count(), 0);
        f.feed->resize(640, 480);
        // -1 is the view's answer when no row is visible.
        QCOMPARE(f.view()->visibleRows().first, -1);
        f.feed->grab();
    }

    // A new width makes row heights out of date, yet only the rows on screen may be measured at
    // once. The wider size is settled first, so the counted layouts are those of the return to
    // 700.
    void resizeMeasuresTheVisibleRowsAgain()
    {
        Fixture f;
        QVERIFY(f.startLive());
        QVERIFY(f.fill());
        f.feed->resize(900, 500);
        QVERIFY(f.toEnd() <= 1);
        const qint64 before = f.view()->layoutCount();
        f.feed->resize(700, 500);
        QVERIFY(f.toEnd() <= 1);
        const auto [first, last] = f.view()->visibleRows();
        for (qsizetype row = first; row <= last; ++row)
            QVERIFY(f.view()->isExact(row));
        // Only the rows on screen (and those that came into view) were laid out again.
        QVERIFY(f.view()->layoutCount() - before <= 2 * (last - first + 1) + 2);
    }

    // A delta repaints the streamed text from the line being typed down, never the paragraphs
    // above it that no delta changes any more.
    void aDeltaRepaintsFromTheLineBeingTyped()
    {
        // No fixture here: the painter is made, refreshed and laid out by hand, with a look built
        // from the dark palette.
        auto look = std::make_shared<FeedLook>(FeedLook::of(Theme::palette(Appearance::dark, u"#C9F24D"_s), u"#C9F24D"_s));
        const QString finished = u"Первый абзац ответа, уже законченный: его строки больше не меняются.\n\n"_s;
        // Each call builds the same row, with the same id, around a longer text, as a growing
        // answer would arrive.
        const auto answer = [](const QString& text) { return FeedRow(FeedRow::Assistant{u"a1"_s, text, {}, true}); };
        const std::unique_ptr<FeedRowPainter> painter = FeedRowPainters::make(answer(finished + u"Второй"_s), nullptr, 0, look);
        painter->layout(420);
        for (const QString& more : {u" абзац"_s, u" идёт"_s, u" слово за словом"_s}) {
            // The text so far is read back from the painter, so each round extends the one before
            // it.
            const QString text = painter->copyAllText() + more;
            // True means the painter took the new text in place. A layout has to follow before
            // positions and the changed area are read.
            QVERIFY(FeedRowPainters::refresh(*painter, answer(text), nullptr, true));
            painter->layout(420);
            const QTextDocument* document = painter->text(0);
            const QTextBlock typed = document->lastBlock();
            QVERIFY(typed.text().startsWith(u"Второй"_s));
            // Block rectangles are relative to the document, so the text's origin is added to
            // compare in row coordinates. The half point allows for rounding.
            const qreal typedTop = painter->textOrigin(0).y() + document->documentLayout()->blockBoundingRect(typed).top();
            QVERIFY2(painter->changedTop() >= typedTop - 0.5,
                     qPrintable(u"repainted from %1, the typed line stands at %2"_s.arg(painter->changedTop()).arg(typedTop)));
        }
    }

    // A long author name gives way inside the row: nothing of the author line is drawn left of the
    // row's own edge, whatever the name's length.
    void longAuthorStaysInItsRow_data()
    {
        QTest::addColumn<QString>("author");
        QTest::newRow("short") << u"Анна"_s;
        // Six repeats make 276 characters, far more than a row 420 wide can hold.
        QTest::newRow("long") << u"Анна-Мария Константинопольская-Преображенская "_s.repeated(6);
    }
    void longAuthorStaysInItsRow()
    {
        QFETCH(QString, author);
        auto look = std::make_shared<FeedLook>(FeedLook::of(Theme::palette(Appearance::dark, u"#C9F24D"_s), u"#C9F24D"_s));
        const FeedRow row(FeedRow::User{u"u1"_s, u"Привет"_s, QDateTime::currentDateTime(), author});
        const std::unique_ptr<FeedRowPainter> painter = FeedRowPainters::make(row, nullptr, 0, look);
        constexpr int width = 420;
        constexpr int margin = 200;
        const int height = int(std::ceil(painter->layout(width)));
        // The image has 200 extra pixels on the left, so anything drawn outside the row lands on
        // pixels that can be read and is not cut off at the image's edge.
        QImage image(width + margin, height, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            // The painter lives in its own block so that it has finished with the image before the
            // pixels are read.
            QPainter p(&image);
            p.translate(margin, 0);
            FeedPaintState state;
            // The exposed area includes the margin, so the row cannot skip drawing there just
            // because the area was not asked for.
            state.exposed = QRectF(-margin, 0, width + margin, height);
            painter->paint(p, state);
        }
        // The band left of the row stays untouched.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < margin; ++x)
                QVERIFY2(qAlpha(image.pixel(x, y)) == 0, qPrintable(u"drawn at %1,%2"_s.arg(x - margin).arg(y)));
    }

    // Both looks at a narrow and a wide size; the values also go into the picture names, such as
    // chat-feed-top-dark-560.png.
    void shots_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<int>("width");
        QTest::newRow("dark-narrow") << true << 560;
        QTest::newRow("dark-wide") << true << 1100;
        QTest::newRow("light-narrow") << false << 560;
        QTest::newRow("light-wide") << false << 1100;
    }
    // Makes pictures for people to look at and compares them with nothing. It is skipped unless a
    // shot folder is set, before the fixture is built.
    void shots()
    {
        QFETCH(bool, dark);
        QFETCH(int, width);
        if (qEnvironmentVariableIsEmpty("ZUVEX_SHOTS"))
            QSKIP("no shot folder");
        Fixture f;
        test::useLook(dark);
        f.feed->resize(width, 900);
        QVERIFY(f.startLive());
        QVERIFY(f.push(ev("thinking", {{u"text"_s, u"Нужно посмотреть таблицу пользователей и миграции."_s}})));
        // One answer with a heading, inline code, a link, a table, a code block, a numbered list
        // and a task list, so a single picture shows how each is painted.
        QVERIFY(f.push(ev("text", {{u"text"_s,
            u"Вот что я нашёл:\n\n## Причина\n\nПароль обрезается в `login.ts`, см. [документацию](https://example.com).\n\n"
            "| Поле | До | После |\n|---|---|---|\n| пароль | обрезан | как введён |\n| логин | обрезан | обрезан |\n\n"
            "```ts\nconst password = form.password;\n```\n\n1. Исправить обработчик\n2. Обновить тест\n\n- [x] обработчик\n- [ ] документация"_s}})));
        QVERIFY(f.push(ev("tool_use", {{u"name"_s, u"Agent"_s}, {u"toolUseId"_s, u"toolu-a"_s},
                                       {u"input"_s, QJsonObject{{u"description"_s, u"Проверить другие формы"_s},
                                                                {u"subagent_type"_s, u"explorer"_s},
                                                                {u"prompt"_s, u"Найди другие места с trim()"_s}}}})));
        f.view()->verticalScrollBar()->setValue(0);
        // Gives the feed time to paint at its new position before the picture is taken.
        QTest::qWait(50);
        shot(f.feed.get(), u"chat-feed-top-"_s + (dark ? u"dark-"_s : u"light-"_s) + QString::number(width));
        f.view()->jumpToEnd();
        QTRY_VERIFY(f.toEnd() <= 1);
        shot(f.feed.get(), u"chat-feed-end-"_s + (dark ? u"dark-"_s : u"light-"_s) + QString::number(width));
    }
};

} // namespace zuvex

// Creates the application object and runs the slots. The moc file is included after it because the
// test class is defined in this source and not in a header.
QTEST_MAIN(zuvex::TestChatFeed)
#include "tst_chat_feed.moc"
