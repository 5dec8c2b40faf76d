/*
 * Checks the shell of the application against a scripted console: which view the root shows, the
 * order of its work after sign-in, opening chats from a posted notification, reconnecting on wake,
 * and placing windows on the screen. Most cases show a view over a fixture that holds the console,
 * store, preferences, notification center and clock, act on one of these, and then read the
 * outcome from the view or from the requests the console recorded. Because work after sign-in is
 * asynchronous, cases wait for the paired run to be counted, and clear the recorded requests
 * before the action they judge. The window cases compare geometry instead, and the program's own
 * main prepares the platform before any of them run.
 */
#include "App/Kit/WindowFrame.h"
#include "App/Projects/ExplorerWindow.h"
#include "App/Settings/SettingsWindow.h"
#include "App/Shell/AppWindow.h"
#include "App/Shell/MainWindow.h"
#include "App/Shell/PairingView.h"
#include "App/Shell/RootView.h"
#include "ShellFixture.h"

#include <QApplication>
#include <QJsonArray>
#include <QScreen>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

using namespace Qt::StringLiterals;
using zuvex::console::RecordedRequest;
using zuvex::console::ScriptedChat;

namespace zuvex {

namespace {

// The whole path must be equal, so a request for something deeper under the same path does not
// match, and WebSocket handshakes are passed over. The -1 for no match also fails the order checks
// in pairedTaskOrder, since there every index has to be 0 or greater than an earlier one.
qsizetype firstIndex(const QList<RecordedRequest>& requests, const QByteArray& path, qsizetype from = 0)
{
    for (qsizetype i = from; i < requests.size(); ++i)
        if (!requests[i].webSocket && requests[i].rawPath == path)
            return i;
    return -1;
}

//! Requests about the chat: its stream's handshake or its event pages.
int about(const QList<RecordedRequest>& requests, const QString& sessionId)
{
    // A handshake may carry the id anywhere in its path, while a plain request must begin with the
    // chat's own path. The match is by prefix, so ids used together in one case must not begin
    // with one another.
    int count = 0;
    for (const RecordedRequest& request : requests)
        if (request.rawPath.startsWith("/api/sessions/" + sessionId.toUtf8()) ||
            (request.webSocket && request.rawPath.contains(sessionId.toUtf8())))
            ++count;
    return count;
}

} // namespace

// Qt Test runs each private slot as a case and takes the rows for a slot from the one named like
// it with _data added. A case that needs a console builds its own fixture for every row, so
// neither tabs, preferences nor recorded requests pass from one row to the next.
class TestRootView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void choice_data()
    {
        QTest::addColumn<bool>("paired");
        QTest::newRow("credentials in the vault: the main window") << true;
        QTest::newRow("no credentials: the pairing screen") << false;
    }
    // Each row checks both directions: the starting view, then the opposite one after the store
    // changes state. That is why the second pair of comparisons negates the flag.
    void choice()
    {
        QFETCH(bool, paired);
        test::ShellFixture f(paired);
        RootView* root = f.show(std::make_unique<RootView>(f.context()));
        QCOMPARE(root->mainWindow() != nullptr, paired);
        QCOMPARE(root->pairingView() != nullptr, !paired);
        QVERIFY(root->minimumSize() == RootView::minimumFrame);

        // The other way round by itself: pairing succeeds, or the store signs out.
        if (paired) {
            // Nothing waits between this call and the comparisons below, so the root has to swap
            // its views by the time signOut returns.
            f.store->signOut();
        } else {
            QVERIFY(f.console.requests().isEmpty()); // nothing refreshed, polled or restored
            test::await(f.store->pair(f.console.baseUrl(), f.console.pairingCode(), u"стол"_s));
        }
        QCOMPARE(root->mainWindow() != nullptr, !paired);
        QCOMPARE(root->pairingView() != nullptr, paired);
        if (!paired) {
            // The main window is already there, but the paired work goes on by itself, so its end
            // is awaited before polling is checked.
            QVERIFY(f.until([&] { return root->pairedRuns() == 1; }));
            QVERIFY(f.store->isUsagePolling());
        } else {
            QVERIFY(!f.store->isUsagePolling());
        }
    }

    void pairedTaskOrder()
    {
        test::ShellFixture f(true);
        // A tab saved at the last run: restoring it asks the console for the chat.
        f.preferences->setData(u"zuvex.tabs"_s, QJsonDocument(QJsonArray{QJsonObject{
                                                    {u"id"_s, ScriptedChat::sessionId}, {u"title"_s, u"Вход"_s}}})
                                                    .toJson(QJsonDocument::Compact));
        // The view is built only after the tab list is stored, so the list is there when the
        // paired work restores tabs.
        RootView* root = f.show(std::make_unique<RootView>(f.context()));
        QVERIFY(f.until([&] { return root->pairedRuns() == 1; }));
        // The copy is taken once the run is counted, so all three requests must have reached the
        // console by then. One that has not gives -1 and fails: with projects at 0, a usage index
        // of -1 is not greater.
        const QList<RecordedRequest> requests = f.console.requests();
        const qsizetype projects = firstIndex(requests, "/api/projects");
        const qsizetype usage = firstIndex(requests, "/api/usage");
        const qsizetype restored = firstIndex(requests, "/api/sessions/" + ScriptedChat::sessionId.toUtf8());
        QCOMPARE(projects, 0);
        QVERIFY(usage > projects);
        QVERIFY2(restored > usage, "the tabs are restored after the refresh and the usage");
        QVERIFY(f.store->isUsagePolling());
        QCOMPARE(f.tabIds(), QStringList{ScriptedChat::sessionId});
        // Once per sign-in: a second run restores nothing more.
        QCOMPARE(root->pairedRuns(), 1);
    }

    void openSession_data()
    {
        QTest::addColumn<QVariantMap>("info");
        QTest::addColumn<QStringList>("tabs");
        QTest::addColumn<QString>("active");
        QTest::addColumn<bool>("asksConsole");
        // Both chats are opened before the notification, s-other last, so it is the active tab in
        // every row where nothing should change.
        const QStringList open{ScriptedChat::sessionId, u"s-other"_s};
        QTest::newRow("an open chat comes to the front")
            << QVariantMap{{u"sessionId"_s, ScriptedChat::sessionId}} << open << ScriptedChat::sessionId << false;
        QTest::newRow("a chat the console knows opens as a tab")
            << QVariantMap{{u"sessionId"_s, ScriptedChat::remoteSessionId}}
            << QStringList{ScriptedChat::sessionId, u"s-other"_s, ScriptedChat::remoteSessionId}
            << ScriptedChat::remoteSessionId << true;
        QTest::newRow("a chat the console does not know: nothing")
            << QVariantMap{{u"sessionId"_s, u"s-nowhere"_s}} << open << u"s-other"_s << true;
        QTest::newRow("no session id: nothing") << QVariantMap{{u"reportId"_s, u"r-1"_s}} << open << u"s-other"_s
                                                << false;
        QTest::newRow("a session id that is not text: nothing")
            << QVariantMap{{u"sessionId"_s, 42}} << open << u"s-other"_s << false;
    }
    void openSession()
    {
        // The last column tells whether the console has to be asked: an open chat or an unusable
        // id is settled locally, an unknown one only after the console answers.
        QFETCH(QVariantMap, info);
        QFETCH(QStringList, tabs);
        QFETCH(QString, active);
        QFETCH(bool, asksConsole);
        test::ShellFixture f(true);
        RootView* root = f.show(std::make_unique<RootView>(f.context()));
        QVERIFY(f.until([&] { return root->pairedRuns() == 1; }));
        f.openTabs({{ScriptedChat::sessionId, u"Вход"_s}, {u"s-other"_s, u"Другой"_s}});
        // Lets the requests made by opening the two tabs arrive before the list is cleared, so
        // that they are not taken for an effect of the notification.
        QTest::qWait(50);
        f.console.clearRequests();

        f.center.post(AppNotifications::openSession, info);
        if (asksConsole)
            QVERIFY(f.console.waitForRequest(
                [](const RecordedRequest& r) { return r.rawPath.startsWith("/api/sessions/") && !r.webSocket; }));
        QTest::qWait(100); // room for a wrong tab to show up
        // The open goes on after the console's answer arrives; a busy machine may take longer than
        // the pause above.
        f.until([&] { return f.tabIds() == tabs && f.workspace->activeId().value_or(QString()) == active; });
        // The result of the wait above is dropped on purpose: if it ran out, these comparisons
        // fail and print the actual tabs and active id.
        QCOMPARE(f.tabIds(), tabs);
        QCOMPARE(f.workspace->activeId().value_or(QString()), active);
        if (!asksConsole) {
            // Only the exact chat path is forbidden, as the open tabs may still make requests of
            // their own. The id is turned into text the same way for every row: 42 gives
            // /api/sessions/42, and an absent id gives /api/sessions/ with nothing after it.
            for (const RecordedRequest& request : f.console.requests())
                QVERIFY2(request.rawPath != "/api/sessions/" + info.value(u"sessionId"_s).toString().toUtf8(),
                         request.rawPath.constData());
        }
    }

    void wake_data()
    {
        QTest::addColumn<int>("tabs");
        QTest::newRow("no open tab: nothing") << 0;
        QTest::newRow("three tabs: each reconnects") << 3;
    }
    void wake()
    {
        QFETCH(int, tabs);
        test::ShellFixture f(true);
        RootView* root = f.show(std::make_unique<RootView>(f.context()));
        QVERIFY(f.until([&] { return root->pairedRuns() == 1; }));
        const QList<std::pair<QString, QString>> chats{
            {ScriptedChat::sessionId, u"Вход"_s}, {ScriptedChat::remoteSessionId, u"Миграция"_s}, {u"s-third"_s, u"Третий"_s}};
        // With 0 the slice is empty, so no tab is opened and the loops over it do nothing; with 3
        // it is the whole list.
        f.openTabs(chats.mid(0, tabs));
        for (const auto& chat : chats.mid(0, tabs))
            QVERIFY(f.until([&] { return about(f.console.requests(), chat.first) >= 1; }));
        // Each chat has been asked for at least once by now. Clearing any earlier would let a late
        // first request pass for a reconnect.
        QTest::qWait(50);
        f.console.clearRequests();

        root->wake();
        // The streams come back after their first back-off.
        QCoreApplication::processEvents();
        // The fixture's clock moves only when told to, so pending events are handled first: a
        // back-off timer started after this step would not see the 3 seconds.
        f.clock.advance(std::chrono::seconds(3));
        if (tabs == 0) {
            // Real time is given for a stray request to arrive. The list must stay wholly empty,
            // so neither the wake nor the 3 seconds may cause any other request.
            QTest::qWait(100);
            QVERIFY(f.console.requests().isEmpty());
            return;
        }
        for (const auto& chat : chats.mid(0, tabs))
            QVERIFY2(f.until([&] { return about(f.console.requests(), chat.first) >= 1; }), qPrintable(chat.first));
    }

    void windowFrame()
    {
        test::ShellFixture f(true);
        AppWindow* window = f.show(std::make_unique<AppWindow>(f.context()));
        // On a smaller screen the minimum is lowered and the frame fitted: nothing below holds.
        const QSize area = window->screen()->availableGeometry().size();
        // Stops with a clear message on a small screen, where the sizes checked below could not be
        // reached.
        QVERIFY2(area.width() >= 1000 && area.height() >= 640,
                 qPrintable(u"a screen of %1 × %2 holds no frame of 1000 × 640"_s.arg(area.width()).arg(area.height())));
        // Asks for less than the minimum on both axes, so the window has to hold its size at the
        // minimum or above.
        window->resize(400, 300);
        QVERIFY(window->width() >= RootView::minimumFrame.width());
        QVERIFY(window->height() >= RootView::minimumFrame.height());
        QVERIFY(window->windowTitle().isEmpty());
        window->resize(1000, 640);
        window->close();
        QVERIFY(f.preferences->dataValue(AppWindow::frameName).has_value());
        // The next window opens with the size the last one closed with.
        f.widget.reset();
        // The size is compared without showing the window, so the saved frame must be applied
        // during construction.
        auto next = std::make_unique<AppWindow>(f.context());
        QCOMPARE(next->size(), QSize(1000, 640));
    }

    void fitWindow_data()
    {
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QSize>("minimum");
        QTest::addColumn<QRect>("fitted");
        QTest::addColumn<QSize>("lowered");
        // Two screens side by side: 900 × 600 and, to its right, 1600 × 1000.
        QTest::newRow("too large for the small screen") << QRect(0, 0, 1180, 760) << QSize(900, 585)
                                                        << QRect(0, 0, 900, 600) << QSize(900, 585);
        QTest::newRow("the minimum larger than the screen is lowered")
            << QRect(10, 10, 1140, 800) << QSize(1080, 720) << QRect(0, 0, 900, 600) << QSize(900, 600);
        // The right edge would be at 600 + 500 = 1100, 200 past the small screen's 900, so x
        // becomes 400. The larger part, 300 of 500, lies on the small screen, so the frame stays
        // there instead of moving to its neighbour.
        QTest::newRow("hanging off the right edge: moved in") << QRect(600, 100, 500, 400) << QSize(100, 100)
                                                              << QRect(400, 100, 500, 400) << QSize(100, 100);
        QTest::newRow("on the large screen: left alone") << QRect(1000, 50, 1180, 760) << QSize(900, 585)
                                                         << QRect(1000, 50, 1180, 760) << QSize(900, 585);
        // No screen holds x = 4000, so the current one, spanning 900 to 2500, takes the frame:
        // 2500 - 1000 = 1500. The height fits, 300 + 640 = 940 of 1000, so y is kept.
        QTest::newRow("on a screen that is gone: on the current one")
            << QRect(4000, 300, 1000, 640) << QSize(900, 585) << QRect(1500, 300, 1000, 640) << QSize(900, 585);
    }
    void fitWindow()
    {
        QFETCH(QRect, frame);
        QFETCH(QSize, minimum);
        QFETCH(QRect, fitted);
        QFETCH(QSize, lowered);
        const QList<QRect> areas{QRect(0, 0, 900, 600), QRect(900, 0, 1600, 1000)};
        // The last argument is the current screen, used for a frame that lies on none of the
        // areas; here it is the large one.
        const WindowFit fit = zuvex::fitWindow(frame, minimum, areas, areas[1]);
        QCOMPARE(fit.frame, fitted);
        QCOMPARE(fit.minimum, lowered);
        // The desktop's decoration is inside the screen too.
        const WindowFit framed = zuvex::fitWindow(frame, minimum, areas, areas[1], QMargins(1, 30, 1, 1));
        // Margins of 1, 30, 1 and 1 leave 898 × 569 on the small screen, less than the 900 × 585
        // minimum of the first row, so there the decoration has to come off the frame's size as
        // well.
        QVERIFY(areas[0].contains(framed.frame.marginsAdded(QMargins(1, 30, 1, 1)))
                || areas[1].contains(framed.frame.marginsAdded(QMargins(1, 30, 1, 1))));
    }

    // Every window opens inside the screen, first and restored, keeping its minimum where the
    // screen has room for it. Also run on a screen of 900 × 600 (see CMakeLists.txt).
    void windowsFitTheScreen()
    {
        test::ShellFixture f(true);
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        // Gives an empty string when the window fits, and otherwise the text QVERIFY2 prints. It
        // measures frameGeometry, which includes the desktop's decoration, so a title bar beyond
        // the edge counts as outside.
        auto inside = [&](QWidget* w) {
            return area.contains(w->frameGeometry()) ? QString()
                                                     : u"%1 at %2,%3 %4×%5 on %6×%7"_s.arg(w->objectName())
                                                           .arg(w->x()).arg(w->y()).arg(w->width()).arg(w->height())
                                                           .arg(area.width()).arg(area.height());
        };
        {
            // The block ends this window before the saved frames below are written, so just one
            // main window exists at a time.
            AppWindow first(f.context());
            first.show();
            QVERIFY(QTest::qWaitForWindowExposed(&first));
            QVERIFY2(inside(&first).isEmpty(), qPrintable(inside(&first)));
            // The minimum applies to the area inside the decoration, so the side borders are taken
            // off the screen's width before deciding whether the minimum can be demanded.
            const int decoration = first.frameGeometry().width() - first.width();
            if (area.width() - decoration >= RootView::minimumFrame.width())
                QVERIFY(first.minimumWidth() >= RootView::minimumFrame.width());
        }
        // Saved larger than the screen and hanging off it; then on a screen that is gone.
        for (const QRect saved : {QRect(area.right() - 300, area.bottom() - 200, area.width() + 300, area.height() + 200),
                                  QRect(area.right() + 3000, area.top() + 40, 1000, 640)}) {
            // A plain widget, never shown, turns the rectangle into the bytes saveGeometry
            // produces. On a 900 × 600 screen at the origin, right() is 899 and bottom() 599, so
            // the first frame is 1200 × 800 at 599, 399 and the second starts at x = 3899.
            QWidget probe;
            probe.setGeometry(saved);
            f.preferences->setData(AppWindow::frameName, probe.saveGeometry());
            AppWindow restored(f.context());
            restored.show();
            QVERIFY(QTest::qWaitForWindowExposed(&restored));
            QVERIFY2(inside(&restored).isEmpty(), qPrintable(inside(&restored)));
        }
        ExplorerWindow explorer(f.store.get(), ScriptedChat::projectId);
        explorer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&explorer));
        QVERIFY2(inside(&explorer).isEmpty(), qPrintable(inside(&explorer)));
        SettingsWindow settings(f.store.get(), f.preferences.get());
        settings.show();
        QVERIFY(QTest::qWaitForWindowExposed(&settings));
        QVERIFY2(inside(&settings).isEmpty(), qPrintable(inside(&settings)));
    }
};

} // namespace zuvex

int main(int argc, char** argv)
{
    // Run alone, the program gets the platform and the screen that ctest gives it: without them
    // there is no display, or the offscreen platform's own screen of 800 × 600, narrower than the
    // main window's minimum. A screen chosen in QT_QPA_PLATFORM stays.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    // This has to come before QApplication is constructed, because Qt reads the variable then.
    // Only an unset value or plain "offscreen" is replaced; a value that already has a configfile
    // part differs from both and is kept.
    if (platform.isEmpty() || platform == "offscreen")
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" ZUVEX_TEST_SCREEN_FILE);
    QApplication app(argc, argv);
    zuvex::TestRootView test;
    // Records where this source lies, which QTEST_MAIN would otherwise do, so that Qt Test can
    // find data files next to it.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_root_view.moc"
