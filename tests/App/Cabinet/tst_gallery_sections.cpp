// The gallery, its viewer, the published pages and the chat search, driven as the owner would
// against the test console.

#include "App/Cabinet/GenerationsSection.h"
#include "App/Cabinet/PagesSection.h"
#include "App/Cabinet/SearchSection.h"
#include "App/Cabinet/StudioGrid.h"
#include "App/Cabinet/StudioViewer.h"
#include "App/State/StudioPictures.h"
#include "App/Kit/KitLabel.h"
#include "App/Kit/SectionPieces.h"
#include "App/Kit/SymbolButton.h"
#include "App/Kit/Theme.h"
#include "App/Kit/ZuvexButton.h"
#include "App/Platform/Preferences.h"
#include "ZuvexCore/Live/MemoryVault.h"
#include "ZuvexCore/Live/RelayStore.h"
#include "ZuvexCore/Relay/UrlSession.h"
#include "ZuvexCore/Support/Clock.h"
#include "App/Projects/NavigatorFixture.h"
#include "App/Settings/SettingsWindow.h"
#include "App/Shell/SettingsSections.h"
#include "App/Shell/ShellContext.h"
#include "App/State/Workspace.h"
#include "support/Replies.h"
#include "support/Shots.h"
#include "support/TestSupport.h"
#include "tools/console/HttpFault.h"
#include "tools/console/ScriptedGallery.h"
#include "tools/console/TestConsole.h"
#include "support/LookScope.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QFileDialog>
#include <QGuiApplication>
#include <QJsonObject>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using zuvex::console::HttpFault;
using zuvex::console::RecordedRequest;
using zuvex::console::Response;
using zuvex::console::ScriptedGallery;
using zuvex::console::TestConsole;

namespace zuvex {

//! Catches what would open in the browser.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    // Desktop services call the handler by name through the meta-object, so take must stay a slot.
    // The schemes that must not open are caught as well: a link let through by mistake shows up in
    // the list and does not reach the desktop.
    UrlCatcher()
    {
        for (const char* scheme : {"http", "https", "javascript", "file"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "take");
    }
    // The handlers are global to the process, so they are removed before this object goes;
    // otherwise a later link would be sent to a destroyed object.
    ~UrlCatcher() override
    {
        for (const char* scheme : {"http", "https", "javascript", "file"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    // Addresses in the order they were opened, so a test can compare the whole list and notice an
    // extra one.
    QList<QUrl> opened;

public Q_SLOTS:
    void take(const QUrl& url) { opened.append(url); }
};

namespace {

// One console with a scripted gallery, a store signed in to it, and the widget under test. The
// members depend on each other: the session takes the address of netClock, which is therefore
// declared before it, and the widget works on the store, so the destructor takes them down in a
// set order.
struct Fixture
{
    explicit Fixture(bool paired = true)
    {
        const quint16 port = console.start();
        Q_ASSERT(port != 0);
        gallery = ScriptedGallery::install(console);
        gallery->loadDemo();
        Theme::setPreferences(preferences.get());
        // Made after console.start(), because the credentials carry the address the console
        // listens on. With paired false the vault holds none, and the store has nothing to connect
        // to.
        vault = std::make_shared<MemoryVault>(
            paired ? std::optional(RelayCredentials{*RelayEndpoint::fromAddress(console.baseUrl()), u"tok-1"_s, u"dev-1"_s})
                   : std::nullopt);
        // The store and the session run on netClock, while the search sections get clock. Tests
        // can thus move the typing delay forward without moving the time the network side sees.
        store = std::make_unique<RelayStore>(vault, &netClock, &session);
    }
    ~Fixture()
    {
        // Every request answered and its answer taken, so that no task outlives the test. A task
        // that fetches one picture after another sends its next request only once the last answer
        // is in: wait until no new request follows.
        for (qsizetype seen = -1; seen != console.requests().size();) {
            // The count is taken before the wait, so a request sent meanwhile makes the loop go
            // round again. Starting from -1 makes it run at least once, even when nothing was
            // asked.
            seen = console.requests().size();
            // A status of 0 marks a request that has no answer yet. If the wait runs out, the
            // teardown goes on all the same.
            const bool answered = QTest::qWaitFor([&] {
                for (const RecordedRequest& r : console.requests())
                    if (r.responseStatus == 0)
                        return false;
                return true;
            });
            Q_UNUSED(answered);
            // Gives the client time to take the last answer and send a follow-up request, which
            // the loop condition then sees.
            QTest::qWait(30);
        }
        // The widget goes first, since it holds a plain pointer to the store; the store goes once
        // the session's replies have ended.
        widget.reset();
        const bool ended = test::untilRepliesEnd(session);
        Q_UNUSED(ended);
        store.reset();
        // Several passes, because work handled in one pass may queue more for the next.
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        // Lets waits still pending on the sections' clock run out now, while the clock exists.
        clock.advance(120s);
        QCoreApplication::processEvents();
        // Theme was given a plain pointer to preferences that are about to be destroyed with the
        // fixture.
        Theme::setPreferences(nullptr);
    }

    template<class W>
    W* show(std::unique_ptr<W> made, bool dark = true, QSize size = {760, 640})
    {
        // The plain pointer is taken before ownership moves into the fixture, and is handed back
        // with its own type. It stays good until the fixture ends or another widget is shown.
        W* w = made.get();
        test::useLook(dark ? Appearance::dark : Appearance::light);
        // The widget is a window of its own here, so it has to paint its own background for the
        // screenshots.
        w->setAutoFillBackground(true);
        w->resize(size);
        widget = std::move(made);
        w->show();
        return w;
    }

    //! Paths of the studio files asked for, in order.
    QStringList filesAsked() const
    {
        QStringList out;
        for (const RecordedRequest& r : console.requests())
            if (r.rawPath == "/api/studio/file")
                out.append(r.queryValue("path"));
        return out;
    }
    // The whole path must match, so counting "/api/studio" does not take in requests for
    // "/api/studio/file".
    qsizetype count(const QByteArray& path) const
    {
        qsizetype n = 0;
        for (const RecordedRequest& r : console.requests())
            n += r.rawPath == path;
        return n;
    }
    // Repeated searches are kept, which lets a test tell one request from two with the same text.
    QStringList searched() const
    {
        QStringList out;
        for (const RecordedRequest& r : console.requests())
            if (r.rawPath == "/api/old/search")
                out.append(r.queryValue("q"));
        return out;
    }

    TestConsole console;
    std::shared_ptr<ScriptedGallery> gallery;
    FakeClock clock;
    FakeClock netClock;
    UrlSession session{{15s, 45s}, &netClock};
    std::unique_ptr<Preferences> preferences = Preferences::inMemory();
    std::shared_ptr<MemoryVault> vault;
    std::unique_ptr<RelayStore> store;
    std::unique_ptr<QWidget> widget;
};

// Gives null when no child has that name and type. Many callers use the result directly, so a
// renamed widget stops the test there.
template<class T>
T* find(QWidget* in, const QString& name)
{
    return in->findChild<T*>(name);
}

// Asks whether the child would be visible if the section were, so the answer does not depend on
// the window itself being on screen. A missing child counts as not shown.
bool shown(QWidget* in, const QString& name)
{
    QWidget* w = in->findChild<QWidget*>(name);
    return w && w->isVisibleTo(in);
}

// The tiles are not widgets of their own; the grid is one widget, so the click goes to the centre
// of the tile's rectangle within it.
void clickTile(StudioGrid* grid, int index)
{
    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->grid().tileRect(index).center());
}

QStringList rowTitles(QWidget* in, const QString& name)
{
    QStringList out;
    for (RowItem* row : in->findChildren<RowItem*>(name))
        out.append(row->findChild<KitLabel*>(u"title"_s)->text());
    return out;
}

//! Types text key by key, as the keyboard does (keyClicks takes Latin-1 only).
void type(QWidget* field, const QString& text)
{
    // One key event per character, as in real typing, so the field reports a change each time.
    // Letters carry their text under Key_unknown; the space gets its real key code.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, field, c == u' ' ? Qt::Key_Space : Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Expected paths are read from the same data the console serves, so a change to the demo gallery
// does not need to be copied here.
QStringList shotsOf(const QJsonObject& series)
{
    QStringList out;
    for (const QJsonValue& v : series.value(u"shots"_s).toArray())
        out.append(v.toString());
    return out;
}

} // namespace

// Each test builds its own fixture, so request counts start from zero and faults do not carry over
// from one test to another. Conditions that depend on the network use the QTRY macros, which run
// the event loop until they hold or time runs out.
class GallerySectionsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    //! A picture is answered only while the answer counts, not after a sign-out; a refusal says
    //! the picture is missing.
    void picturesAnswerWhileCurrent_data()
    {
        // An empty moveOn lets the answer arrive; any other value signs out while it is on its
        // way. In that case neither signal may come, so both expected counts are 0.
        QTest::addColumn<QString>("moveOn");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<int>("arrived");
        QTest::addColumn<int>("missing");
        QTest::newRow("served") << QString() << false << 1 << 0;
        QTest::newRow("refused") << QString() << true << 0 << 1;
        QTest::newRow("signed out meanwhile") << u"sign-out"_s << false << 0 << 0;
    }
    void picturesAnswerWhileCurrent()
    {
        QFETCH(QString, moveOn);
        QFETCH(bool, refused);
        QFETCH(int, arrived);
        QFETCH(int, missing);
        Fixture f;
        // Taking value(0) of the key list gives an empty string when the gallery has no files,
        // which the next check reports instead of a crash.
        const QString path = f.gallery->files.keys().value(0);
        QVERIFY(!path.isEmpty());
        f.console.addFault(refused ? HttpFault::route("GET", u"/api/studio/file"_s).respond(404, R"({"error":"нет"})")
                                   : HttpFault::route("GET", u"/api/studio/file"_s).delay(100));
        StudioPictures pictures(f.store.get());
        QVERIFY(pictures.connected());
        QList<QByteArray> got;
        int lost = 0;
        connect(&pictures, &StudioPictures::arrived, this,
                [&got](const QString&, const QByteArray& bytes) { got.append(bytes); });
        connect(&pictures, &StudioPictures::missing, this, [&lost](const QString&) { ++lost; });
        pictures.fetch(path);
        if (moveOn.isEmpty()) {
            // One request ends in one of the two signals, so the sum is waited for and the
            // separate counts are compared below.
            QTRY_COMPARE(got.size() + lost, 1);
        } else {
            // The console holds the answer back for 100 ms, so the sign-out surely comes first.
            // Waiting 300 ms afterwards leaves time for a late answer to be wrongly reported.
            f.store->signOut();
            QVERIFY(!pictures.connected());
            QTest::qWait(300);
        }
        QCOMPARE(got.size(), arrived);
        QCOMPARE(lost, missing);
        if (arrived)
            QCOMPARE(got.first(), f.gallery->files.value(path));
    }

    void seriesAndShots_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QSize>("size");
        QTest::newRow("dark, large") << true << QSize(1100, 760);
        QTest::newRow("light, small") << false << QSize(560, 640);
    }
    void seriesAndShots()
    {
        QFETCH(bool, dark);
        QFETCH(QSize, size);
        const QString suffix = dark ? u"-dark"_s : u"-light"_s;
        Fixture f;
        auto* section = f.show(std::make_unique<GenerationsSection>(f.store.get()), dark, size);
        // Checked straight after showing, before the event loop has had a chance to take the
        // answer.
        QVERIFY(shown(section, u"gallerySpinner"_s));
        QTRY_VERIFY(!section->loading());
        StudioGrid* grid = section->grid();
        QVERIFY(grid->isVisibleTo(section));
        QCOMPARE(grid->tiles().size(), f.gallery->series.size());
        QCOMPARE(grid->tiles().at(0).hint, f.gallery->series.at(0).toObject().value(u"prompt"_s).toString());
        // The series without shots keeps its spinner and asks for nothing.
        const int empty = int(grid->tiles().size()) - 1;
        QCOMPARE(grid->tiles().at(empty).path, QString());
        // No shots and no update time: the count is 0 and nothing follows the separator.
        QCOMPARE(grid->tiles().at(empty).caption, u"0 шт · "_s);

        // Every tile in view gets its first shot; the HEIC shot of a series shows its file name.
        QTRY_VERIFY(grid->state(0) == StudioGrid::State::shown && grid->state(1) == StudioGrid::State::shown
                    && grid->state(2) == StudioGrid::State::shown);
        QCOMPARE(grid->state(empty), StudioGrid::State::waiting);
        test::saveShot(section, u"gallery-series"_s + suffix);

        // A series opened shows its shots under its prompt; the way back reads nothing again.
        clickTile(grid, 1);
        const QJsonObject poster = f.gallery->series.at(1).toObject();
        QCOMPARE(section->opened()->name, poster.value(u"name"_s).toString());
        QCOMPARE(find<SectionLead>(section, u"seriesLead"_s)->label()->text(), poster.value(u"prompt"_s).toString());
        QVERIFY(!shown(section, u"galleryLead"_s));
        // The same grid now shows the shots of the opened series, so from here a tile index means
        // a shot and no longer a series.
        QCOMPARE(grid->tiles().size(), shotsOf(poster).size());
        QCOMPARE(grid->tiles().at(1).caption, u"variant.heic"_s);
        QTRY_COMPARE(grid->state(1), StudioGrid::State::undecodable);
        QTRY_COMPARE(grid->state(0), StudioGrid::State::shown);
        QTest::mouseMove(grid, grid->grid().tileRect(2).center());
        QTRY_COMPARE(grid->hovered(), 2);
        // Leaves the hover effect time to be drawn before the screenshot.
        QTest::qWait(200);
        test::saveShot(section, u"gallery-shots"_s + suffix);

        // Must exist before the button is pressed, or the address would go to the real browser.
        UrlCatcher browser;
        QTest::mouseClick(find<ZuvexButton>(section, u"galleryOpenPage"_s), Qt::LeftButton);
        QCOMPARE(browser.opened, QList<QUrl>{QUrl(poster.value(u"url"_s).toString())});

        QTest::mouseClick(find<ZuvexButton>(section, u"galleryBack"_s), Qt::LeftButton);
        QVERIFY(!section->opened());
        QVERIFY(shown(section, u"galleryLead"_s));
        // Still one request for the list after opening and going back: the series are kept from
        // the first answer.
        QCOMPARE(f.count("/api/studio"), 1);

        // A series whose prompt is empty leads with its name; its page address is no web link.
        StudioSeries icons = section->series().at(2);
        // Guards the test itself: if the demo series gained a prompt, the lead would no longer
        // fall back on the name.
        QVERIFY(icons.prompt.isEmpty());
        icons.url = u"file:///etc/passwd"_s;
        section->open(icons);
        QCOMPARE(find<SectionLead>(section, u"seriesLead"_s)->label()->text(), icons.name);
        QTest::mouseClick(find<ZuvexButton>(section, u"galleryOpenPage"_s), Qt::LeftButton);
        // The count stays at 1 from the earlier click, so the file address was not passed on.
        QCOMPARE(browser.opened.size(), 1);
    }

    void failureAndNotPaired()
    {
        {
            Fixture f;
            // The route names the list alone. The text from the error answer is what the section
            // shows, and the note for an empty gallery must stay hidden, so that a failure does
            // not read as having no pictures.
            f.console.addFault(HttpFault::route("GET", u"/api/studio"_s).respond(500, R"({"error":"нет студии"})"));
            auto* section = f.show(std::make_unique<GenerationsSection>(f.store.get()));
            QTRY_VERIFY(!section->loading());
            QVERIFY(shown(section, u"galleryFailure"_s));
            QCOMPARE(find<KitLabel>(section, u"galleryFailure"_s)->text(), u"нет студии"_s);
            QVERIFY(!section->grid()->isVisibleTo(section));
            QVERIFY(!shown(section, u"galleryEmpty"_s));
        }
        {
            // Without credentials the section settles on the empty note, not on a failure, and
            // sends no request.
            Fixture f(false);
            auto* section = f.show(std::make_unique<GenerationsSection>(f.store.get()));
            QTRY_VERIFY(!section->loading());
            QVERIFY(shown(section, u"galleryEmpty"_s));
            QCOMPARE(f.console.requests().size(), 0);
        }
    }

    void onlyTilesInViewAreFetched()
    {
        Fixture f;
        // The demo series are replaced before the section is made, since it reads the list when it
        // is shown. Names are padded to two digits, s00 to s59, with one shot each.
        f.gallery->series = {};
        for (int i = 0; i < 60; ++i)
            f.gallery->addSeries(u"s%1"_s.arg(i, 2, 10, QChar(u'0')), u"серия %1"_s.arg(i), 1, 0, QColor(40, 90, 160),
                                 QSize(1600, 1200));
        auto* section = f.show(std::make_unique<GenerationsSection>(f.store.get()), true, {700, 520});
        QTRY_VERIFY(!section->loading());
        StudioGrid* grid = section->grid();
        QCOMPARE(grid->grid().columns(), 3);
        // The tiles came with the answer; the grid takes their height, and its place in the view,
        // at the next layout pass.
        QTRY_VERIFY(grid->height() >= grid->heightForWidth(grid->width()) && !grid->visibleRegion().isEmpty());
        // The rows in view and one row below are asked for; nothing further down.
        const QRect seen = grid->visibleRegion().boundingRect();
        // QRect's bottom is the last visible pixel while rowsIn takes an exclusive bottom, hence
        // the added 1.
        const auto [first, last] = grid->grid().rowsIn(seen.top(), seen.bottom() + 1);
        QCOMPARE(first, 0);
        // Rows 0 to last are in view and one more is fetched ahead, three tiles each: with last at
        // 2 that is 4 rows, 12 files, ending at s11.
        const int wanted = (last + 2) * 3;
        // Keeps the check at the end meaningful: tile 30 must lie beyond the first batch.
        QVERIFY(wanted < 30);
        QTRY_COMPARE(f.filesAsked().size(), wanted);
        // The number was reached already; waiting and comparing again shows that it does not grow.
        QTest::qWait(100);
        QCOMPARE(f.filesAsked().size(), wanted);
        QCOMPARE(f.filesAsked().last(), u"studio/s%1/01.png"_s.arg(wanted - 1, 2, 10, QChar(u'0')));

        auto* area = section->findChild<QScrollArea*>();
        // Jumps to the end in one step, so the rows in the middle never come into view and s30
        // must stay unasked.
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        QTRY_VERIFY(f.filesAsked().contains(u"studio/s59/01.png"_s));
        QTRY_VERIFY(grid->state(59) == StudioGrid::State::shown);
        // Each picture is asked for once, and what is kept is what tiles show, not the files.
        QCOMPARE(f.filesAsked().removeDuplicates(), 0);
        // The source files are 1600 by 1200 each; the cache has to stay within its bound after
        // both ends of the grid were loaded.
        QVERIFY(grid->cache().cost() <= StudioGrid::cacheBytes);
        QVERIFY(!f.filesAsked().contains(u"studio/s30/01.png"_s));
    }

    void viewerSteps()
    {
        Fixture f;
        auto* section = f.show(std::make_unique<GenerationsSection>(f.store.get()));
        QTRY_VERIFY(!section->loading());
        clickTile(section->grid(), 1);
        const QStringList shots = shotsOf(f.gallery->series.at(1).toObject());
        // The positions and key presses below are written for five shots.
        QCOMPARE(shots.size(), 5);
        // The grid's own fetches are done before the viewer opens.
        QTRY_VERIFY([&] {
            // A shot that cannot be decoded counts as done too, because only the waiting state
            // holds the test up; otherwise the HEIC shot would block it.
            for (int i = 0; i < shots.size(); ++i)
                if (section->grid()->state(i) == StudioGrid::State::waiting)
                    return false;
            return true;
        }());
        // From here the list holds the viewer's requests alone.
        f.console.clearRequests();

        clickTile(section->grid(), 2);
        StudioViewer* viewer = section->viewer();
        QVERIFY(viewer);
        QTRY_VERIFY(viewer->isVisible());
        QCOMPARE(find<KitLabel>(viewer, u"viewerPosition"_s)->text(), u"3 из 5"_s);
        QCOMPARE(find<KitLabel>(viewer, u"viewerName"_s)->text(), u"02.png"_s);
        // Opened at index 2 of 5, the viewer asks for the shown shot, then the next, then the
        // previous, as viewerFetchOrder gives them.
        QTRY_COMPARE(f.filesAsked(), (QStringList{shots[2], shots[3], shots[1]}));
        QTRY_VERIFY(viewer->pictureShown());
        QVERIFY(find<ZuvexButton>(viewer, u"viewerSave"_s)->isEnabled());
        test::saveShot(viewer, u"gallery-viewer-dark"_s);

        // To the end with the right arrow key; past it nothing happens.
        QTest::keyClick(viewer, Qt::Key_Right);
        QCOMPARE(viewer->index(), 3);
        QTest::keyClick(viewer, Qt::Key_Right);
        QCOMPARE(viewer->index(), 4);
        QVERIFY(!find<SymbolButton>(viewer, u"viewerNext"_s)->isEnabled());
        // At an end the button is both disabled and fully transparent.
        QCOMPARE(find<SymbolButton>(viewer, u"viewerNext"_s)->opacity(), 0.0);
        QTest::keyClick(viewer, Qt::Key_Right);
        QCOMPARE(viewer->index(), 4);
        QCOMPARE(find<KitLabel>(viewer, u"viewerPosition"_s)->text(), u"5 из 5"_s);
        QTRY_VERIFY(viewer->pictureShown());

        // Back to the HEIC shot, which shows its name; each shot was fetched once.
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(viewer, Qt::Key_Left);
        // Three steps left from index 4.
        QCOMPARE(viewer->index(), 1);
        QTRY_VERIFY(viewer->undecodable());
        QCOMPARE(find<KitLabel>(viewer, u"viewerName"_s)->text(), u"variant.heic"_s);
        test::saveShot(viewer, u"gallery-viewer-heic-dark"_s);
        QTest::keyClick(viewer, Qt::Key_Left);
        QCOMPARE(viewer->index(), 0);
        QVERIFY(!find<SymbolButton>(viewer, u"viewerPrevious"_s)->isEnabled());
        QTest::keyClick(viewer, Qt::Key_Left);
        QCOMPARE(viewer->index(), 0);
        // Leaves time for an unneeded request to reach the console before the list is read.
        QTest::qWait(50);
        const QStringList asked = f.filesAsked();
        // Opening fetched 2, 3 and 1, stepping right added 4, and going back to 1 added 0. The
        // sets show that no shot was left out, and the size of 5 that none was asked for twice.
        QCOMPARE(QSet<QString>(asked.cbegin(), asked.cend()), QSet<QString>(shots.cbegin(), shots.cend()));
        QCOMPARE(asked.size(), 5);

        // Esc closes the sheet; the opened series stays.
        QTest::keyClick(viewer, Qt::Key_Escape);
        // Closing takes effect through the event loop, so the section's viewer pointer is waited
        // on until it is null.
        QTRY_VERIFY(!section->viewer());
        QVERIFY(section->opened());
    }

    void viewerSaves()
    {
        Fixture f;
        // Holds the bytes back long enough for the disabled button to be seen before they arrive.
        f.console.addFault(HttpFault::route("GET", u"/api/studio/file"_s).delay(150));
        const QStringList shots = shotsOf(f.gallery->series.at(0).toObject());
        // Made directly, without a section around it. Index 2 is the third shot, so the dialog
        // should offer 03.png.
        auto made = std::make_unique<StudioViewer>(f.store.get(), shots, 2);
        StudioViewer* viewer = f.show(std::move(made), false, {900, 680});
        auto* save = find<ZuvexButton>(viewer, u"viewerSave"_s);
        // Disabled until the shown shot's bytes are in.
        QVERIFY(!save->isEnabled());
        QTRY_VERIFY(save->isEnabled());
        QTRY_VERIFY(viewer->pictureShown());
        test::saveShot(viewer, u"gallery-viewer-light"_s);

        QTemporaryDir dir;
        QTest::mouseClick(save, Qt::LeftButton);
        QFileDialog* dialog = nullptr;
        // The click returns while the dialog is open, so the dialog is looked up by name. The
        // assignment sits inside the macro and is repeated until a dialog is found.
        QTRY_VERIFY((dialog = viewer->findChild<QFileDialog*>(u"viewerSaveDialog"_s)));
        QVERIFY(dialog->selectedFiles().value(0).endsWith(u"/03.png"_s));
        const QString target = dir.filePath(u"кадр.png"_s);
        dialog->selectFile(target);
        // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so the
        // file dialog's own version still runs.
        static_cast<QDialog*>(dialog)->accept();
        QFile written(target);
        QVERIFY(written.open(QIODevice::ReadOnly));
        // The saved file is byte for byte what the console served, not the decoded picture encoded
        // again.
        QCOMPARE(written.readAll(), f.gallery->files.value(shots[2]));
        QVERIFY(viewer->saveFailure().isEmpty());

        // A write that fails says so and leaves nothing behind.
        const QString nowhere = dir.filePath(u"нет/такой/папки.png"_s);
        // The folders in this path do not exist and are not created: saveTo gives false and keeps
        // the reason for display.
        QVERIFY(!viewer->saveTo(nowhere));
        QVERIFY(viewer->saveFailure().startsWith(u"Не удалось сохранить картинку: "_s));
        QVERIFY(!QFile::exists(nowhere));
        // A later save that works clears the reason of the earlier failure.
        QVERIFY(viewer->saveTo(dir.filePath(u"ещё.png"_s)));
        QVERIFY(viewer->saveFailure().isEmpty());
    }

    // With a single shot, index 0 is both the first and the last, so both arrows are off at once
    // and the arrow key has nowhere to go.
    void oneShotSeries()
    {
        Fixture f;
        const QStringList shots{shotsOf(f.gallery->series.at(2).toObject()).first()};
        StudioViewer* viewer = f.show(std::make_unique<StudioViewer>(f.store.get(), shots, 0), true, {900, 680});
        QCOMPARE(find<KitLabel>(viewer, u"viewerPosition"_s)->text(), u"1 из 1"_s);
        for (const QString& name : {u"viewerPrevious"_s, u"viewerNext"_s}) {
            QVERIFY(!find<SymbolButton>(viewer, name)->isEnabled());
            QCOMPARE(find<SymbolButton>(viewer, name)->opacity(), 0.0);
        }
        QTest::keyClick(viewer, Qt::Key_Right);
        QCOMPARE(viewer->index(), 0);
        QTRY_VERIFY(viewer->pictureShown());
    }

    void pages_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("dark") << true;
        QTest::newRow("light") << false;
    }
    void pages()
    {
        QFETCH(bool, dark);
        Fixture f;
        // Joins the three demo pages as a fourth row, whose address is no web link. It is listed
        // like the rest and must not open.
        f.gallery->pages.append(QJsonObject{{u"title"_s, u"Не ссылка"_s}, {u"url"_s, u"javascript:alert(1)"_s}});
        auto* section = f.show(std::make_unique<PagesSection>(f.store.get()), dark);
        QTRY_VERIFY(!section->loading());
        const QList<RowItem*> rows = section->findChildren<RowItem*>(u"pageRow"_s);
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rowTitles(section, u"pageRow"_s).mid(0, 3),
                 (QStringList{u"Лендинг мастерской — черновик"_s, u"Отчёт о нагрузке за неделю"_s, u"mockups/cart.html"_s}));
        QTest::qWait(50);
        test::saveShot(section, dark ? u"pages-dark"_s : u"pages-light"_s);

        UrlCatcher browser;
        // The click lands on the row itself, away from its copy button. Of the two rows clicked,
        // only the one with a web address reaches the browser.
        QTest::mouseClick(rows.at(2), Qt::LeftButton, {}, QPoint(40, rows.at(2)->height() / 2));
        QTest::mouseClick(rows.at(3), Qt::LeftButton, {}, QPoint(40, rows.at(3)->height() / 2));
        QCOMPARE(browser.opened, QList<QUrl>{QUrl(u"http://pages.zuvex.example/shop/mockups/cart.html"_s)});

        // The copy button puts the whole address on the clipboard; an address that does not
        // open still copies.
        QGuiApplication::clipboard()->setText(u"старое"_s);
        QTest::mouseClick(rows.at(0)->findChild<SymbolButton*>(u"pageCopy"_s), Qt::LeftButton);
        QCOMPARE(QGuiApplication::clipboard()->text(), u"https://pages.zuvex.example/zuvex/landing/"_s);
        QTest::mouseClick(rows.at(3)->findChild<SymbolButton*>(u"pageCopy"_s), Qt::LeftButton);
        QCOMPARE(QGuiApplication::clipboard()->text(), u"javascript:alert(1)"_s);
        // Pressing the copy buttons did not count as clicking their rows, so nothing more was
        // opened.
        QCOMPARE(browser.opened.size(), 1);
    }

    void noPages()
    {
        Fixture f;
        f.gallery->pages = {};
        auto* section = f.show(std::make_unique<PagesSection>(f.store.get()));
        QTRY_VERIFY(!section->loading());
        QVERIFY(shown(section, u"pagesEmpty"_s));
        QVERIFY(!shown(section, u"pagesList"_s));
    }

    void searchTyping()
    {
        Fixture f;
        QList<SearchHit> opened;
        // The action only records the hit and reports a plain opening, so this test sends no chat
        // requests. The section measures its typing delay on the fixture's clock.
        auto* section = f.show(std::make_unique<SearchSection>(
            f.store.get(),
            [&](SearchHit hit) -> QCoro::Task<ChatOpening> {
                opened.append(hit);
                co_return ChatOpening{};
            },
            &f.clock));
        QLineEdit* field = section->field();
        field->setFocus();

        // One letter: nothing is asked, and nothing is found.
        type(field, u"п"_s);
        f.clock.advance(400ms);
        // The delay has already been run out on the fake clock; the 50 ms are real time in which a
        // request could still reach the console.
        QVERIFY(!f.console.waitForRequest([](const RecordedRequest&) { return true; }, 50));
        QVERIFY(shown(section, u"searchNothing"_s));

        // Typing on asks once, 0.4 seconds after the last key.
        type(field, u"ароль"_s);
        // One millisecond short of the delay nothing may be sent; the next step completes 400 ms
        // and the search goes out once for all the letters typed.
        f.clock.advance(399ms);
        QVERIFY(!f.console.waitForRequest([](const RecordedRequest&) { return true; }, 50));
        f.clock.advance(1ms);
        QTRY_COMPARE(f.searched(), QStringList{u"пароль"_s});
        QTRY_COMPARE(section->findChildren<RowItem*>(u"searchRow"_s).size(), 2);
        // The second hit has no title of its own, so its row carries the general word.
        QCOMPARE(rowTitles(section, u"searchRow"_s), (QStringList{u"Пароль с пробелом в форме входа"_s, u"разговор"_s}));
        test::saveShot(section, u"search-dark"_s);

        // Opens the second row, and the recorded id shows that the button passes on the hit of its
        // own row.
        QTest::mouseClick(section->findChildren<RowItem*>(u"searchRow"_s).at(1)->findChild<SymbolButton*>(u"searchOpen"_s),
                          Qt::LeftButton);
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.first().id(), u"notes/n-1"_s);

        // Return asks at once, and the pending delay asks once more with the same text.
        type(field, u" с пробелом"_s);
        QTest::keyClick(field, Qt::Key_Return);
        QTRY_COMPARE(f.searched().size(), 2);
        // Return does not cancel the delay started by the last key, so running it out sends the
        // same text a third time in all.
        f.clock.advance(400ms);
        QTRY_COMPARE(f.searched(), (QStringList{u"пароль"_s, u"пароль с пробелом"_s, u"пароль с пробелом"_s}));
        QTRY_COMPARE(section->findChildren<RowItem*>(u"searchRow"_s).size(), 1);

        // Cleared: the old hits stay for the delay, then go without a request.
        field->clear();
        QCOMPARE(section->findChildren<RowItem*>(u"searchRow"_s).size(), 1);
        f.clock.advance(400ms);
        // An empty field shows neither hits nor the note that nothing was found, unlike a single
        // letter. The request count stays at 3.
        QTRY_VERIFY(!shown(section, u"searchHits"_s));
        QVERIFY(!shown(section, u"searchNothing"_s));
        QCOMPARE(f.searched().size(), 3);
    }

    void searchKeepsOnlyTheLastAnswer()
    {
        Fixture f;
        auto* section = f.show(std::make_unique<SearchSection>(f.store.get(), SearchSection::OpenAction(), &f.clock),
                               false);
        QLineEdit* field = section->field();
        // The first search's answer comes after the second one's.
        f.console.addFault(HttpFault::route("GET", u"/api/old/search"_s).delay(400).times(1));
        type(field, u"пароль"_s);
        f.clock.advance(400ms);
        QTRY_COMPARE(f.searched().size(), 1);
        QVERIFY(shown(section, u"searchSpinner"_s));
        type(field, u" с пробелом"_s);
        f.clock.advance(400ms);
        QTRY_COMPARE(f.searched().size(), 2);
        // Requests are listed in the order they were made: the second is answered first, then the
        // delayed first one. The wait after that lets the late answer reach the section.
        QTRY_VERIFY(f.console.requests().at(1).responseStatus == 200);
        QTRY_VERIFY(f.console.requests().at(0).responseStatus == 200);
        QTest::qWait(50);
        // The older search finds two hits, as in searchTyping, so a single row shows that its late
        // answer did not replace the newer one.
        QCOMPARE(rowTitles(section, u"searchRow"_s), QStringList{u"Пароль с пробелом в форме входа"_s});
        QVERIFY(!shown(section, u"searchSpinner"_s));
        test::saveShot(section, u"search-light"_s);

        // A failure shows until a search that asks again.
        f.console.addFault(HttpFault::route("GET", u"/api/old/search"_s).respond(503, R"({"error":"поиск занят"})").times(1));
        // Return repeats the search with the same text and needs no clock step. The fault applies
        // once, so this search fails and the next one succeeds.
        QTest::keyClick(field, Qt::Key_Return);
        QTRY_VERIFY(shown(section, u"searchFailure"_s));
        QCOMPARE(find<KitLabel>(section, u"searchFailure"_s)->text(), u"поиск занят"_s);
        QTest::keyClick(field, Qt::Key_Return);
        QTRY_VERIFY(!shown(section, u"searchFailure"_s));
        QTRY_COMPARE(section->findChildren<RowItem*>(u"searchRow"_s).size(), 1);
    }

    //! The cabinet window makes the three sections; a search hit opened there becomes a tab.
    void cabinetWindowOpensAHitAsATab()
    {
        test::NavigatorFixture f;
        const std::shared_ptr<ScriptedGallery> gallery = ScriptedGallery::install(f.console);
        gallery->loadDemo();
        f.board->loadDemo();
        f.refresh();
        FakeClock clock;
        // The context carries plain pointers to the fixture's objects and the local clock, which
        // all have to outlive the window.
        ShellContext context;
        context.store = f.store.get();
        context.workspace = f.workspace.get();
        context.preferences = f.preferences.get();
        context.clock = &clock;
        auto settings = std::make_unique<SettingsWindow>(f.store.get(), f.preferences.get());
        registerSettingsSections(*settings, context);
        settings->show();
        using Section = SettingsWindow::Section;
        settings->select(Section::gen);
        // The view is waited for after its section is selected, and the cast checks that the right
        // class was registered for it.
        QTRY_VERIFY(qobject_cast<GenerationsSection*>(settings->sectionView(Section::gen)));
        settings->select(Section::pages);
        QTRY_VERIFY(qobject_cast<PagesSection*>(settings->sectionView(Section::pages)));
        settings->select(Section::search);
        SearchSection* search = nullptr;
        QTRY_VERIFY((search = qobject_cast<SearchSection*>(settings->sectionView(Section::search))));

        type(search->field(), u"пароль с пробелом"_s);
        // Return searches at once, so the clock need not move. It also leaves the typing delay
        // pending, which matters at the end of the test.
        QTest::keyClick(search->field(), Qt::Key_Return);
        QTRY_COMPARE(search->findChildren<RowItem*>(u"searchRow"_s).size(), 1);
        QTest::mouseClick(search->findChild<SymbolButton*>(u"searchOpen"_s), Qt::LeftButton);
        // Opening a hit asks the console to open the chat; the tab follows once the answer is in.
        QVERIFY(f.waitFor("POST", u"/api/projects/zuvex/chats/s-login"_s));
        QTRY_COMPARE(f.workspace->activeId(), std::optional<QString>(u"s-login"_s));
        QCOMPARE(f.workspace->tabs().size(), 1);
        // Opened again, the tab comes forward and no second one is made.
        QTest::mouseClick(search->findChild<SymbolButton*>(u"searchOpen"_s), Qt::LeftButton);
        QTest::qWait(50);
        QCOMPARE(f.workspace->tabs().size(), 1);
        // Wanting still one POST after the second click shows that a chat already open is only
        // brought forward, without asking the console again.
        QCOMPARE(f.requestsTo("POST", u"/api/projects/zuvex/chats/s-login"_s).size(), 1);
        QTRY_VERIFY(f.console.requests().last().responseStatus != 0);
        // The last request is answered and the window is gone before the clock moves, so the
        // typing delay left by Return runs out with no section to search.
        settings.reset();
        clock.advance(1s);
    }

    //! A chat the console refuses to open says why above the hits; the reason goes once it opens.
    void refusedHitSaysWhy()
    {
        test::NavigatorFixture f;
        const std::shared_ptr<ScriptedGallery> gallery = ScriptedGallery::install(f.console);
        gallery->loadDemo();
        f.board->loadDemo();
        f.refresh();
        FakeClock clock;
        // Uses the real action that opens tabs, so the refusal travels from the console through
        // the action to the section's message.
        SearchSection search(f.store.get(), openHitAsTab(f.workspace.get(), f.store.get()), &clock);
        test::useLook(true);
        search.setAutoFillBackground(true);
        search.resize(640, 480);
        search.show();
        type(search.field(), u"пароль с пробелом"_s);
        QTest::keyClick(search.field(), Qt::Key_Return);
        QTRY_COMPARE(search.findChildren<RowItem*>(u"searchRow"_s).size(), 1);
        QVERIFY(!shown(&search, u"searchOpenFailure"_s));

        // The placeholders in the route stand for any project and chat. The fault is used up by
        // one request, so the second click below gets through.
        f.console.addFault(HttpFault::route("POST", u"/api/projects/{id}/chats/{chat}"_s).respond(Response::error(404, u"gone"_s)).times(1));
        QTest::mouseClick(search.findChild<SymbolButton*>(u"searchOpen"_s), Qt::LeftButton);
        QTRY_VERIFY(shown(&search, u"searchOpenFailure"_s));
        QCOMPARE(find<KitLabel>(&search, u"searchOpenFailure"_s)->text(), u"Разговор не открылся: Не найдено на сервере"_s);
        // A refused chat leaves no tab behind, and the hits stay so that the same one can be tried
        // again.
        QVERIFY(f.workspace->tabs().isEmpty());
        QVERIFY(shown(&search, u"searchRow"_s));
        QTest::qWait(30);
        test::saveShot(&search, u"search-open-refused"_s);

        QTest::mouseClick(search.findChild<SymbolButton*>(u"searchOpen"_s), Qt::LeftButton);
        QTRY_COMPARE(f.workspace->tabs().size(), 1);
        QTRY_VERIFY(!shown(&search, u"searchOpenFailure"_s));
        QTRY_VERIFY(f.console.requests().last().responseStatus != 0);
        // Lets the typing delay left by Return run out before the section and its clock go.
        clock.advance(1s);
    }

    // Without credentials a search ends in the note that nothing was found and never reaches the
    // console.
    void searchNotPaired()
    {
        Fixture f(false);
        auto* section = f.show(std::make_unique<SearchSection>(f.store.get(), SearchSection::OpenAction(), &f.clock));
        type(section->field(), u"кот"_s);
        QTest::keyClick(section->field(), Qt::Key_Return);
        QTRY_VERIFY(shown(section, u"searchNothing"_s));
        QCOMPARE(f.console.requests().size(), 0);
    }
};

} // namespace zuvex

// Supplies main() with an application object, which the widgets need. The class is declared in a
// source file, so its generated meta-object code has to be included below.
QTEST_MAIN(zuvex::GallerySectionsTest)
#include "tst_gallery_sections.moc"
