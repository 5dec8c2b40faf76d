/*
 * Drives the tab strip, its tabs and the area below them with simulated mouse, drag and
 * accessibility requests, then compares what the widgets show with what the workspace holds. Each
 * test that needs widgets builds its own ShellFixture, shows a WorkArea or MainWindow made from
 * its context, and only then opens tabs through the fixture, so the widgets are tested on how they
 * follow changes. Drops are tested by sending the drag events straight to a tab, while the start
 * of a drag goes through the native window as a user's press would. The slots ending in _data
 * supply the rows for the slot of the same name.
 */
#include "App/Kit/ConfirmDialog.h"
#include "App/Kit/KitLabel.h"
#include "App/Kit/SymbolButton.h"
#include "App/Session/AgentsSheet.h"
#include "App/Session/ChatView.h"
#include "App/Session/Composer.h"
#include "App/Session/PermissionPanel.h"
#include "App/Shell/MainWindow.h"
#include "App/Shell/TabDrop.h"
#include "App/Shell/TabItem.h"
#include "App/Shell/TabStrip.h"
#include "App/Shell/WorkArea.h"
#include "ShellFixture.h"
#include "support/Shots.h"

#include <QDrag>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QScrollArea>
#include <QSignalSpy>
#include <QAccessible>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

using namespace Qt::StringLiterals;
using zuvex::console::ScriptedChat;

namespace zuvex {

namespace {

// Pairs of chat id and title. The tests rely on the order: the tab opened last ends up active, so
// after opening all three s-c is in front and s-a and s-b are behind it.
const QList<std::pair<QString, QString>> threeChats{{u"s-a"_s, u"Пароль с пробелом в форме входа"_s},
                                                     {u"s-b"_s, u"Миграция базы"_s},
                                                     {u"s-c"_s, u"Отчёт по тестам"_s}};

//! A drop of `data` at `at` on `target`, as the desktop delivers it; whether it was accepted.
bool deliverDrop(QWidget* target, QMimeData* data, QPointF at)
{
    // The enter event takes whole pixels, so the point is rounded here, while the drop event below
    // keeps the fraction.
    QDragEnterEvent enter(at.toPoint(), Qt::MoveAction, data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(target, &enter);
    // A target that refuses the enter never gets the drop, just as on a desktop, so false can mean
    // a refusal at either stage.
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(at, Qt::MoveAction, data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

//! Starts dragging the tab with the mouse: press, then move past the drag distance. Where the
//! platform has no drag loop (offscreen) the drag ends at once without a drop.
void startMouseDrag(TabItem* source)
{
    // The native window exists only once the widget has been shown, so call this after the
    // fixture's show().
    QWindow* window = source->window()->windowHandle();
    // Events sent to a QWindow are in window coordinates, so the point 20 pixels in and 18 down
    // from the tab's corner is mapped before use.
    const QPoint start = source->mapTo(source->window(), QPoint(20, 18));
    QTest::mousePress(window, Qt::LeftButton, {}, start);
    // Qt's default drag distance is 10 pixels, so a move of 30 with the button held is enough to
    // count as a drag and not a click.
    QTest::mouseMove(window, start + QPoint(30, 0));
    QTest::mouseRelease(window, Qt::LeftButton, {}, start + QPoint(30, 0));
}

} // namespace

class TestTabStrip : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The strip depends on there being tabs and the placeholder on there being no active one,
    // which is why the middle row expects both to show.
    void placeholder_data()
    {
        QTest::addColumn<int>("tabs");
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("strip");
        QTest::newRow("no tab: no strip, only the placeholder") << 0 << false << false;
        QTest::newRow("tabs but none active: the strip over the placeholder") << 3 << false << true;
        QTest::newRow("an active tab: the strip over its chat") << 3 << true << true;
    }
    void placeholder()
    {
        QFETCH(int, tabs);
        QFETCH(bool, active);
        QFETCH(bool, strip);
        test::ShellFixture f;
        WorkArea* area = f.show(std::make_unique<WorkArea>(f.context()));
        f.openTabs(threeChats.mid(0, tabs));
        // Opening tabs makes one of them active, so the state with tabs but no active one has to
        // be made by clearing the id afterwards.
        if (!active)
            f.workspace->setActiveId(std::nullopt);
        QCOMPARE(area->strip()->isVisible(), strip);
        QCOMPARE(area->placeholderShown(), !active);
        // With three tabs open and no active id the expected count is 0, not 3: an open tab alone
        // does not mean that its screen exists.
        QCOMPARE(area->chatViewCount(), active ? qsizetype(tabs) : 0);
        // The ids below are fixed, so this branch fits only a row that opens all three chats.
        if (active) {
            // One screen per tab, only the active one in front and active.
            QCOMPARE(area->current(), area->chatView(u"s-c"_s));
            QVERIFY(area->chatView(u"s-c"_s)->active());
            QVERIFY(!area->chatView(u"s-a"_s)->active());
            QVERIFY(!area->chatView(u"s-a"_s)->isVisible());
        }
    }

    // Compares pointers as well as drafts: a screen rebuilt with the same text would still fail,
    // because switching must bring back the same ChatView.
    void switchingKeepsScreens()
    {
        test::ShellFixture f;
        WorkArea* area = f.show(std::make_unique<WorkArea>(f.context()));
        f.openTabs(threeChats);
        // The first tab is not the active one here, yet its screen already exists and can take a
        // draft while it is hidden.
        ChatView* first = area->chatView(u"s-a"_s);
        first->setDraft(u"недописанное"_s);
        // A click on the first tab brings its own screen, with its draft, to the front.
        QTest::mouseClick(area->strip()->item(u"s-a"_s), Qt::LeftButton, {}, QPoint(30, 18));
        QCOMPARE(f.workspace->activeId(), u"s-a"_s);
        QCOMPARE(area->current(), first);
        QCOMPARE(first->draft(), u"недописанное"_s);
        QVERIFY(first->active());
        QVERIFY(!area->chatView(u"s-c"_s)->active());
        // Its close button closes only that tab; the screen goes with it.
        QTest::mouseClick(area->strip()->item(u"s-b"_s)->closeButton(), Qt::LeftButton);
        QCOMPARE(f.tabIds(), (QStringList{u"s-a"_s, u"s-c"_s}));
        // The tab list is checked at once, but the count is polled, since the closed tab's screen
        // may go only on a later turn of the event loop.
        QTRY_COMPARE(area->chatViewCount(), qsizetype(2));
        // Closing a neighbour must not rebuild the screens that stay.
        QCOMPARE(area->chatView(u"s-a"_s), first);
    }

    // Ten tabs are the smallest number that goes one past the nine digit shortcuts, and they also
    // make the row wider than the strip.
    void items()
    {
        test::ShellFixture f;
        WorkArea* area = f.show(std::make_unique<WorkArea>(f.context()));
        QList<std::pair<QString, QString>> chats;
        for (int i = 1; i <= 10; ++i)
            chats.append({u"s-%1"_s.arg(i), i == 1 ? u"Очень длинное название разговора, которое не помещается"_s
                                                    : u"Разговор %1"_s.arg(i)});
        f.openTabs(chats);
        const QList<TabItem*> items = area->strip()->items();
        QCOMPARE(items.size(), 10);
        // Hints count from one: index 0 shows Ctrl+1 and index 8 shows Ctrl+9. The tenth tab gets
        // no hint, as the check after the loop expects.
        for (int i = 0; i < 9; ++i)
            QCOMPARE(items[i]->hint(), u"Ctrl+%1"_s.arg(i + 1));
        QVERIFY(items[9]->hint().isEmpty());
        // The first chat has the long title, so this is the tab that would grow past the limit if
        // its width followed its text.
        QVERIFY(items[0]->width() <= TabItem::widest);
        QCOMPARE(items[0]->height(), TabItem::rowHeight);
        // The tab shows the project name in capitals, while the tooltip and the accessible name
        // keep its usual spelling.
        QCOMPARE(items[0]->projectLine(), u"ЗУВЕКС"_s);
        QTextDocument tip; // shown as written: a chat title is the console's text
        // The tooltip is rich text, so it is parsed first and compared as the words a user reads,
        // whatever markup surrounds them.
        tip.setHtml(items[1]->toolTip());
        QCOMPARE(tip.toPlainText(), u"Зувекс · Разговор 2"_s);
        // The row is wider than the strip: it scrolls sideways.
        QTRY_VERIFY(area->strip()->scrollArea()->widget()->width() > area->strip()->width());
        // The last tab opened is the active one. Its close button is fully opaque, while that of a
        // tab in the background is faded to 0.4.
        QVERIFY(items[9]->active());
        QCOMPARE(items[9]->closeButton()->opacity(), 1.0);
        QCOMPARE(items[3]->closeButton()->opacity(), 0.4);
    }

    // Each tab is a page tab to screen readers: its project and title, selected while active.
    void tabsForScreenReaders()
    {
        test::ShellFixture f;
        WorkArea* area = f.show(std::make_unique<WorkArea>(f.context()));
        f.openTabs({{u"s-1"_s, u"Первый"_s}, {u"s-2"_s, u"Второй"_s}});
        const QList<TabItem*> items = area->strip()->items();
        QCOMPARE(items.size(), 2);
        // The interfaces are fetched once and asked again after the selection changes, so they
        // have to report the tab's current state and not the one at the time of the query.
        QAccessibleInterface* first = QAccessible::queryAccessibleInterface(items[0]);
        QAccessibleInterface* second = QAccessible::queryAccessibleInterface(items[1]);
        QCOMPARE(first->role(), QAccessible::PageTab);
        QCOMPARE(first->text(QAccessible::Name), u"Зувекс · Первый"_s);
        QCOMPARE(second->text(QAccessible::Name), u"Зувекс · Второй"_s);
        QVERIFY(first->state().selectable);
        // s-2 was opened last, so it starts out selected. Selecting s-1 must move the flag and not
        // leave both tabs selected.
        QVERIFY(!first->state().selected);
        QVERIFY(second->state().selected);
        f.workspace->select(u"s-1"_s);
        QVERIFY(first->state().selected);
        QVERIFY(!second->state().selected);
    }

    // A title ends in "…" at the width its tab really leaves it, and never runs under the hint.
    void titlesFitTheirLabel_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("cut");
        QTest::newRow("short") << u"Новый чат"_s << false;
        QTest::newRow("words") << u"Обновление зависимостей и сборка пакетов"_s << true;
        // Without a space to break at, the title has to be cut in the middle of the word.
        QTest::newRow("one long word") << u"Переподключениезависимостейсборкипакетов"_s << true;
    }
    void titlesFitTheirLabel()
    {
        QFETCH(QString, title);
        QFETCH(bool, cut);
        test::ShellFixture f;
        WorkArea* area = f.show(std::make_unique<WorkArea>(f.context()));
        f.openTabs({{u"s-1"_s, title}});
        TabItem* item = area->strip()->items().first();
        auto* label = item->findChild<KitLabel*>(u"tabTitle"_s);
        QVERIFY(label);
        // Before the layout has run the label may have no width, and every measurement below would
        // then be made against an empty space.
        QTRY_VERIFY(label->width() > 0);
        const int room = label->contentsRect().width();
        const QStringList shown = label->shownLines(room);
        QCOMPARE(shown.size(), 1);
        // Measured with the label's own font, so the ellipsis counts towards the width too.
        QVERIFY(QFontMetricsF(label->font()).horizontalAdvance(shown.first()) <= room);
        QCOMPARE(shown.first().endsWith(u'…'), cut);
        // For a cut title, chopped(1) takes off the ellipsis and trimmed() a space left before it.
        // What remains must be the beginning of the title: "Обновление …" would give "Обновление",
        // which matches.
        if (cut)
            QVERIFY(title.startsWith(shown.first().chopped(1).trimmed()));
        else
            QCOMPARE(shown.first(), title);
        QVERIFY(item->width() <= TabItem::widest);
        // geometry() is relative to the parent widget, so this and the next check compare like
        // with like only while the label and the close button are direct children of the tab.
        QVERIFY(item->rect().contains(label->geometry()));
        QVERIFY(label->geometry().right() < item->closeButton()->geometry().left());
    }

    void newTabButton()
    {
        test::ShellFixture f;
        WorkArea* area = f.show(std::make_unique<WorkArea>(f.context()));
        f.openTabs(threeChats.mid(0, 1));
        // The spy has to exist before the click, because it records only signals sent after it was
        // made.
        QSignalSpy posted(&f.center, &AppNotifications::posted);
        QTest::mouseClick(area->strip()->newTabButton(), Qt::LeftButton);
        QCOMPARE(posted.size(), 1);
        QCOMPARE(posted[0][0].toString(), AppNotifications::newTab);
        // The second argument carries the notification's details, and this button sends none.
        QVERIFY(posted[0][1].toMap().isEmpty());
    }

    void otherDevicesEmpty()
    {
        test::ShellFixture f;
        WorkArea* area = f.show(std::make_unique<WorkArea>(f.context()));
        f.openTabs(threeChats.mid(0, 1));
        // With nothing open elsewhere the menu holds one line saying so, and the button stays
        // enabled so that the line can be read.
        QCOMPARE(area->strip()->otherDevicesEntries(), QStringList{u"На других устройствах ничего не открыто"_s});
        QVERIFY(area->strip()->otherDevicesButton()->isEnabled());
    }

    // ---- reordering

    void dropSide_data()
    {
        // Positions are measured on a tab 100 wide, so the middle is 50. Exactly 50.0 still counts
        // as before, and 50.5 is the first tested value that counts as after.
        QTest::addColumn<double>("x");
        QTest::addColumn<bool>("after");
        QTest::newRow("left half: before") << 10.0 << false;
        QTest::newRow("exactly the middle: before") << 50.0 << false;
        QTest::newRow("right half: after") << 50.5 << true;
    }
    void dropSide()
    {
        QFETCH(double, x);
        QFETCH(bool, after);
        QCOMPARE(TabDrop::after(x, 100), after);
    }

    // Each row starts from s-a, s-b, s-c with s-c active. For the first one, s-a is taken out,
    // leaving s-b, s-c, and is put back before s-c, which gives s-b, s-a, s-c.
    void reorder_data()
    {
        QTest::addColumn<QString>("dragged");
        QTest::addColumn<QString>("target");
        QTest::addColumn<double>("at"); // share of the target's width
        QTest::addColumn<QStringList>("order");
        QTest::newRow("A on the left half of C") << u"s-a"_s << u"s-c"_s << 0.25
                                                 << QStringList{u"s-b"_s, u"s-a"_s, u"s-c"_s};
        QTest::newRow("A on the right half of C") << u"s-a"_s << u"s-c"_s << 0.75
                                                  << QStringList{u"s-b"_s, u"s-c"_s, u"s-a"_s};
        QTest::newRow("C on the left half of A") << u"s-c"_s << u"s-a"_s << 0.25
                                                 << QStringList{u"s-c"_s, u"s-a"_s, u"s-b"_s};
        QTest::newRow("A on itself: nothing moves") << u"s-a"_s << u"s-a"_s << 0.75
                                                    << QStringList{u"s-a"_s, u"s-b"_s, u"s-c"_s};
    }
    void reorder()
    {
        QFETCH(QString, dragged);
        QFETCH(QString, target);
        QFETCH(double, at);
        QFETCH(QStringList, order);
        test::ShellFixture f;
        WorkArea* area = f.show(std::make_unique<WorkArea>(f.context()));
        f.openTabs(threeChats);
        TabStrip* strip = area->strip();
        QVERIFY(QTest::qWaitForWindowExposed(area));
        TabItem* targetItem = strip->item(target);
        QSignalSpy dragging(strip, &TabStrip::draggingChanged);
        // beginDrag() hands over the data, and the events only point to it, so it is held here
        // until the drop has been delivered.
        std::unique_ptr<QMimeData> own(strip->beginDrag(dragged));
        // The dragged tab is dimmed as soon as the drag begins, before any event reaches a target.
        QCOMPARE(strip->item(dragged)->opacity(), 0.45);
        // The result is left unread because the order of the tabs settles each row, including the
        // drop of a tab on itself.
        deliverDrop(targetItem, own.get(), QPointF(targetItem->width() * at, 18));
        strip->endDrag(); // as the tab does once its drag ends, however it ended
        QCOMPARE(f.tabIds(), order);
        // The drag began, dimmed the dragged tab, and cleared however it ended.
        QVERIFY(dragging.size() >= 2);
        QVERIFY(!strip->dragging());
        for (TabItem* item : strip->items())
            QCOMPARE(item->opacity(), 1.0);
        // Moving a tab does not select it: s-c stays active even in the rows that drag s-a.
        QCOMPARE(f.workspace->activeId(), u"s-c"_s);
    }

    void dragEndsWithoutDrop()
    {
        test::ShellFixture f;
        WorkArea* area = f.show(std::make_unique<WorkArea>(f.context()));
        f.openTabs(threeChats);
        // The press and move go to the native window, so it has to be on screen before they are
        // sent.
        QVERIFY(QTest::qWaitForWindowExposed(area));
        TabStrip* strip = area->strip();
        // Keeps the id seen during the drag, because the strip has forgotten it by the time
        // startMouseDrag() returns.
        std::optional<QString> during;
        connect(strip, &TabStrip::draggingChanged, this, [&] {
            // The signal is also sent when the drag ends, and without this check that last call
            // would overwrite the id with nothing.
            if (strip->dragging())
                during = strip->dragging();
        });
        startMouseDrag(strip->item(u"s-a"_s));
        QCOMPARE(during, u"s-a"_s);
        QVERIFY(!strip->dragging());
        QCOMPARE(f.tabIds(), (QStringList{u"s-a"_s, u"s-b"_s, u"s-c"_s}));
        for (TabItem* item : strip->items())
            QCOMPARE(item->opacity(), 1.0);
    }

    void foreignDropRefused_data()
    {
        QTest::addColumn<bool>("duringOwnDrag");
        QTest::newRow("text from elsewhere, no drag of ours") << false;
        QTest::newRow("text from elsewhere while a tab of ours is dragged") << true;
    }
    void foreignDropRefused()
    {
        QFETCH(bool, duringOwnDrag);
        test::ShellFixture f;
        WorkArea* area = f.show(std::make_unique<WorkArea>(f.context()));
        f.openTabs(threeChats);
        TabStrip* strip = area->strip();
        // Only the strip's own record of the drag is wanted, so the data is dropped at once.
        // endDrag() is not called, which leaves s-b as the dragged tab when the foreign text
        // arrives.
        if (duringOwnDrag)
            delete strip->beginDrag(u"s-b"_s);
        // Another program's text that names one of our tabs.
        QMimeData foreign;
        // The text is the id of an open tab, so a strip that judged a drop by its text alone would
        // take it.
        foreign.setText(u"s-a"_s);
        TabItem* target = strip->item(u"s-c"_s);
        // Aimed at the right half of s-c, where an accepted s-a would move to the end and give
        // s-b, s-c, s-a. An unchanged order therefore shows that nothing was moved.
        QVERIFY(!deliverDrop(target, &foreign, QPointF(target->width() * 0.75, 18)));
        QCOMPARE(f.tabIds(), (QStringList{u"s-a"_s, u"s-b"_s, u"s-c"_s}));
    }

    // ---- shots

    void shots_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("dark") << true;
        QTest::newRow("light") << false;
    }
    void shots()
    {
        QFETCH(bool, dark);
        test::ShellFixture f(true, true);
        // The store is read before the window is built, so the window starts from what the console
        // has already answered.
        test::await(f.store->refresh());
        MainWindow* window = f.show(std::make_unique<MainWindow>(f.context()), dark);
        f.openTabs({{ScriptedChat::sessionId, u"Пароль с пробелом в форме входа"_s},
                    {ScriptedChat::remoteSessionId, u"Миграция базы в терминале"_s},
                    {u"s-c"_s, u"Отчёт по тестам"_s}});
        // Opening the tabs leaves s-c in front, so the scripted chat is selected again for the
        // picture.
        f.workspace->select(ScriptedChat::sessionId);
        // A fixed pause lets the chat load and settle. The picture is saved and not compared, so
        // only the check on the strip can fail after this point.
        QTest::qWait(400);
        test::saveShot(window, dark ? u"main_window_three_tabs_dark"_s : u"main_window_three_tabs_light"_s);
        QVERIFY(window->workArea()->strip()->isVisible());
    }
};

} // namespace zuvex

// Widgets need a full QApplication, which this macro creates.
QTEST_MAIN(zuvex::TestTabStrip)
#include "tst_tab_strip.moc"
