/*
 * Drives the chat composer on two levels: its pure rules are checked from tables of rows, and the
 * whole widget runs against a scripted HTTP console. A console test builds a Fixture, acts on the
 * composer with synthesised keys, clicks, drags and menu triggers, then compares the requests the
 * console recorded with what the widget shows. Faults added to the console delay or refuse a
 * route, which holds in-between states open long enough to be checked. Results that depend on a
 * request are awaited with QTRY macros or qWaitFor, while effects that must come at once are
 * compared straight after the event. Time for the composer's click rule comes from a fake clock
 * that the tests advance by hand.
 */
#include "App/Kit/ConfirmDialog.h"
#include "App/Kit/SymbolButton.h"
#include "App/Kit/Symbols.h"
#include "App/Kit/Theme.h"
#include "App/Kit/ToolTip.h"
#include "App/Kit/ZuvexButton.h"
#include "App/Platform/Preferences.h"
#include "App/Session/AttachmentStrip.h"
#include "App/Session/AttachmentTray.h"
#include "App/Session/Composer.h"
#include "App/Session/ComposerText.h"
#include "App/Session/ContextGauge.h"
#include "App/Session/PasteWatcher.h"
#include "App/Session/PastedImages.h"
#include "App/State/Drafts.h"
#include "App/State/Workspace.h"
#include "ZuvexCore/Live/MemoryVault.h"
#include "ZuvexCore/Live/RelayStore.h"
#include "ZuvexCore/Live/SessionController.h"
#include "ZuvexCore/Relay/UrlSession.h"
#include "ZuvexCore/Support/Clock.h"
#include "support/PlainTexts.h"
#include "support/Keyboard.h"
#include "support/Shots.h"
#include "support/TestSupport.h"
#include "tools/console/HttpFault.h"
#include "tools/console/ScriptedChat.h"
#include "tools/console/TestConsole.h"
#include "support/Ink.h"
#include "support/LookScope.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFileDialog>
#include <QImage>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QSignalSpy>
#include <QUrl>

#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using zuvex::console::HttpFault;
using zuvex::console::RecordedRequest;
using zuvex::console::Response;
using zuvex::console::ScriptedChat;
using zuvex::console::TestConsole;

namespace zuvex {

namespace {

using Item = AttachmentTray::Item;

// The chat a Fixture opens unless told otherwise; its id is also the key under which the tests
// save and load drafts.
const QString kChat = ScriptedChat::sessionId;
// Route patterns, with {id} standing literally in the string. requestsTo compares them with the
// pattern recorded in a request, so one constant matches whatever id the real path carries.
const QString kPrompt = u"/api/sessions/{id}/prompt"_s;
const QString kFiles = u"/api/sessions/{id}/files"_s;
const QString kSession = u"/api/sessions/{id}"_s;

// No path and no failure is how a file still on its way looks. The fresh id keeps items apart, as
// the tray addresses them by id.
Item uploading(double progress = 0)
{
    return Item{QUuid::createUuid(), u"a.txt"_s, progress, std::nullopt, false};
}
// A finished upload is one that has a path; that path is what the note to the agent and the tool
// tip quote.
Item uploaded(const QString& path)
{
    return Item{QUuid::createUuid(), u"a.txt"_s, 1, path, false};
}
// Stopped at a share of 0.3, which the chip table below turns into a bar 54 wide, and without a
// path, so it adds nothing to a note.
Item failed()
{
    return Item{QUuid::createUuid(), u"a.txt"_s, 0.3, std::nullopt, true};
}

// Encodes a plain 4 by 3 picture in memory. Several tests call this twice with the same colour and
// compare the bytes, so the result has to depend on the colour alone.
QByteArray pngBytes(QColor color = Qt::red)
{
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(color);
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return out;
}

//! Types text of any script (QTest::keyClicks knows only ASCII keys).
void typeInto(QWidget* widget, const QString& text)
{
    // One press and release for each UTF-16 unit, with the character in the event's text because
    // the key code is unknown. sendEvent delivers at once, so the text is in the widget on return.
    // A character beyond 16 bits would arrive in two halves; the callers' texts have none.
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(widget, &release);
    }
}

// Returns the path so that calls can be nested in a list of paths. QVERIFY cannot stand in a
// function that returns a value, hence qFatal on a failed or short write. The QFile closes on
// return, which flushes the bytes before anyone reads the path.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write a test file");
    return path;
}

//! A chat of the test console with its controller live, the store refreshed (so the model
//! catalogue is there), and the composer of its tab on screen.
struct Fixture
{
    // Builds from the bottom up, each layer needing the one before: the console and its routes,
    // preferences, the store with the console's address, the workspace, the loaded controller, and
    // last the composer. The state argument is what the console reports for the agent: "running"
    // makes it a working one.
    explicit Fixture(bool dark = true, const QString& state = u"idle"_s, const QString& chat = kChat)
    {
        const quint16 port = console.start();
        Q_ASSERT(port != 0);
        ScriptedChat::install(console);
        console.resetSession(chat);
        // The history is empty, so the state string alone decides whether the agent works. It is
        // captured by value because the handler runs long after the constructor's arguments are
        // gone.
        console.route("GET", u"/api/sessions/{id}/events"_s, [state](const RecordedRequest&) {
            return Response::json(QJsonObject{{u"lastSeq"_s, 0}, {u"state"_s, state}, {u"events"_s, QJsonArray{}}});
        });
        // Derives the stored path from the name in the query: an upload of a.txt is answered with
        // /tmp/attachments/a.txt, the path the tests then expect in tool tips and notes.
        console.route("POST", kFiles, [](const RecordedRequest& r) {
            const QString name = r.queryValue("name");
            return Response::json(QJsonObject{{u"file"_s, u"/tmp/attachments/"_s + name},
                                              {u"name"_s, name},
                                              {u"size"_s, qint64(r.body.size())}});
        });
        // Empty lists for the project's routes. The lambda may keep the bare pointer, since it
        // points to a string literal and not to a loop-local copy.
        for (const char* path : {"/api/projects/{id}/tasks", "/api/projects/{id}/folders", "/api/projects/{id}/chats"})
            console.route("GET", QString::fromLatin1(path), [path](const RecordedRequest&) {
                // The last path segment doubles as the key of the answer:
                // "/api/projects/{id}/tasks" gives {"tasks": []}.
                const QString key = QString::fromLatin1(path).section(u'/', -1);
                return Response::json(QJsonObject{{key, QJsonArray{}}});
            });
        // Same pattern as the GET above but another method, so requestsTo returns both the
        // creation of a task and the reload of the list.
        console.route("POST", u"/api/projects/{id}/tasks"_s,
                      [](const RecordedRequest&) { return Response::json(QJsonObject{{u"ok"_s, true}}, 201); });
        // In memory, so a fixture begins without a saved draft or accent and leaves nothing
        // behind. Theme gets the bare pointer, which is why the destructor takes it back.
        preferences = Preferences::inMemory();
        Theme::setPreferences(preferences.get());
        // The vault is filled beforehand with an endpoint and a token, so the store can talk to
        // the console without any pairing step. It also receives plain pointers to the clock and
        // the URL session, which therefore have to outlive it.
        store = std::make_unique<RelayStore>(
            std::make_shared<MemoryVault>(RelayCredentials{*RelayEndpoint::fromAddress(console.baseUrl()), u"tok-1"_s, u"dev-1"_s}),
            &clock, &urlSession);
        workspace = std::make_unique<Workspace>(store.get(), preferences.get());
        test::await(store->refresh());
        Q_ASSERT(store->catalogue().has_value());
        // The session is read from the console instead of being made up here, so its project and
        // title are the console's own; makeTask expects exactly those in its request.
        const RelaySession session = test::await(store->api()->session(chat));
        controller = store->makeController(session);
        controller->start();
        // The wait stands outside Q_ASSERT on purpose: in a build without assertions the macro
        // drops its expression, and the wait would go with it.
        const bool loaded = QTest::qWaitFor([&] { return controller->loaded(); });
        Q_ASSERT(loaded);
        Workspace::Tab tab{chat, controller, session.projectId, u"Зувекс"_s, session.title.value_or(u"Разговор"_s)};
        composer = std::make_unique<Composer>(tab, store.get(), workspace.get(), preferences.get());
        test::useLook(dark ? Appearance::dark : Appearance::light);
        composer->setAutoFillBackground(true);
        // As on the chat screen, whose labels draw with the Text role of its Base background.
        composer->setBackgroundRole(QPalette::Base);
        // The height follows from the content; fit() repeats this step after the content has
        // changed.
        composer->resize(720, composer->sizeHint().height());
        composer->show();
        // Keyboard focus is given only in an active window, and several tests check or wait for
        // the field's focus.
        composer->activateWindow();
        const bool exposed = QTest::qWaitForWindowExposed(composer.get());
        Q_ASSERT(exposed);
    }
    ~Fixture()
    {
        // Taken down in reverse order of building. The composer goes first because it was handed
        // plain pointers to the store, the workspace and the preferences.
        composer.reset();
        controller.reset();
        workspace.reset();
        store.reset();
        // Several passes, since handling one event may post the next. The console and the URL
        // session still exist here, so late answers have somewhere to go.
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        // 120 s is beyond both durations given to the URL session (15 s and 45 s), so whatever
        // still waits on the fake clock comes due now and runs in the next pass, before the
        // members are destroyed.
        clock.advance(120s);
        QCoreApplication::processEvents();
        // The preferences are destroyed after this body, as a member; Theme must have let go of
        // them by then.
        Theme::setPreferences(nullptr);
    }

    // Finds a part of the composer by its object name and checks its type as well. A missing part
    // stops at the assertion, so callers use the result without testing for null.
    template<class T = QWidget>
    T* child(const QString& name) const
    {
        T* found = composer->findChild<T*>(name);
        Q_ASSERT(found);
        return found;
    }
    ComposerField* field() const { return composer->field(); }
    SymbolButton* sendButton() const { return child<SymbolButton>(u"sendButton"_s); }
    // Filters the console's record afresh on every call and keeps its order, so it can be polled
    // inside QTRY_COMPARE. Refused requests are in it too.
    QList<RecordedRequest> requestsTo(const QString& route) const
    {
        QList<RecordedRequest> out;
        for (const RecordedRequest& r : console.requests())
            if (r.route == route)
                out.append(r);
        return out;
    }
    // The texts of the prompts that reached the console, whether it accepted them or not:
    // failedSendGivesTextAndFilesBack counts three although two were refused.
    QStringList prompts() const
    {
        QStringList out;
        for (const RecordedRequest& r : requestsTo(kPrompt))
            out.append(r.json().toObject().value("text"_L1).toString());
        return out;
    }
    // Reading the session and changing it share one route pattern, so the method is what tells a
    // change from a read.
    QList<QJsonObject> patches() const
    {
        QList<QJsonObject> out;
        for (const RecordedRequest& r : requestsTo(kSession))
            if (r.method == "PATCH")
                out.append(r.json().toObject());
        return out;
    }
    // Adds to what the field already holds: "и" followed by "ещё" gives "иещё". The keys go
    // straight to the field, so this works without waiting for the window system to grant the
    // focus.
    void type(const QString& text)
    {
        composer->focusField();
        typeInto(field(), text);
    }
    // Waits until the field really has the focus, which pasting depends on: the paste watcher is
    // active only then. False means the wait ran out.
    bool focusField()
    {
        composer->focusField();
        return QTest::qWaitFor([&] { return field()->hasFocus(); });
    }
    // True once no file is on its way; a failed one counts as settled too. With nothing attached
    // yet it is true immediately, so attach first and call this afterwards.
    bool settled()
    {
        return QTest::qWaitFor([&] { return !composer->tray()->isUploading(); });
    }
    //! The action of a menu with this text; null when there is none.
    static QAction* action(QMenu* menu, const QString& text)
    {
        // Section headings are actions as well. They are skipped by object name, so a heading can
        // never be returned in place of an item with the same text.
        for (QAction* a : menu->actions())
            if (a->text() == text && a->objectName() != "menuHeader"_L1)
                return a;
        return nullptr;
    }
    static QStringList texts(QMenu* menu)
    {
        QStringList out;
        // Flattens a menu to comparable lines: separators are dropped, a heading gets "# " in
        // front and a chosen item " ✓" behind, as in "# Модель" and "Sonnet ✓". The mark is read
        // from the symbol name kept in the action's data.
        for (QAction* a : menu->actions())
            if (!a->isSeparator())
                out.append((a->objectName() == "menuHeader"_L1 ? u"# "_s : QString()) + a->text()
                           + (a->data().toString() == "checkmark"_L1 ? u" ✓"_s : QString()));
        return out;
    }
    // The first pass lets pending changes reach the size hint, the resize applies it, and the
    // second pass lays the children out at the new height. Without it a shot or a geometry check
    // could see the old layout.
    void fit()
    {
        QCoreApplication::processEvents();
        composer->resize(composer->width(), composer->sizeHint().height());
        QCoreApplication::processEvents();
    }

    // Members are destroyed in reverse order, so the console, the clock and the URL session,
    // declared first, outlive everything that uses them.
    TestConsole console;
    FakeClock clock;
    // Tied to the fake clock, which is why the destructor has to advance that clock to bring its
    // waiting work to an end.
    UrlSession urlSession{{15s, 45s}, &clock};
    std::unique_ptr<Preferences> preferences;
    std::unique_ptr<RelayStore> store;
    std::unique_ptr<Workspace> workspace;
    std::shared_ptr<SessionController> controller;
    std::unique_ptr<Composer> composer;
    QTemporaryDir dir;
};

} // namespace

// A slot named X_data fills the table for slot X, which Qt Test then runs once for each row. The
// class has no fields: a test that needs the console makes its own Fixture. What the slots do
// share is global to the process, namely the clipboard, the look and Theme's preferences.
class TestComposer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // ---- rules

    void canSend_data()
    {
        // The rule in the rows: blanks count as no text, a file on its way blocks sending even
        // when there is text, and a failed file neither blocks nor counts as something to send.
        QTest::addColumn<QString>("draft");
        QTest::addColumn<QList<Item>>("items");
        QTest::addColumn<bool>("expected");
        QTest::newRow("nothing") << QString() << QList<Item>{} << false;
        QTest::newRow("blanks and a line feed") << u"  \n "_s << QList<Item>{} << false;
        QTest::newRow("text") << u"Проверь вход"_s << QList<Item>{} << true;
        QTest::newRow("an uploaded file alone") << QString() << QList<Item>{uploaded(u"/t/a"_s)} << true;
        QTest::newRow("text while a file uploads") << u"Проверь"_s << QList<Item>{uploaded(u"/t/a"_s), uploading(0.5)} << false;
        QTest::newRow("a failed file alone") << QString() << QList<Item>{failed()} << false;
        QTest::newRow("failed and uploaded") << QString() << QList<Item>{failed(), uploaded(u"/t/a"_s)} << true;
        QTest::newRow("text and a failed file") << u"x"_s << QList<Item>{failed()} << true;
    }
    void canSend()
    {
        QFETCH(QString, draft);
        QFETCH(QList<Item>, items);
        QFETCH(bool, expected);
        QCOMPARE(ComposerText::canSend(draft, items), expected);
        // The send button shows for a working agent exactly when something can be sent.
        QCOMPARE(ComposerText::showsSend(true, ComposerText::canSend(draft, items)), expected);
        // For an idle agent the send button stays even with nothing to send; it is then disabled,
        // as typeAndSend checks, and not replaced by the stop button.
        QVERIFY(ComposerText::showsSend(false, false));
    }

    void texts_data()
    {
        // Both columns hold finished strings, so unrelated text rules can share one test body. The
        // calls under test run while the table is being filled.
        QTest::addColumn<QString>("actual");
        QTest::addColumn<QString>("expected");
        // Both flags are set here, which settles their rank: a remote chat is read-only even
        // though its agent works.
        QTest::newRow("remote") << ComposerText::placeholder(true, true) << u"Задача идёт в терминале на компьютере — только чтение"_s;
        QTest::newRow("working") << ComposerText::placeholder(false, true) << u"Можно дописать — уйдёт в работу"_s;
        QTest::newRow("idle") << ComposerText::placeholder(false, false) << u"Что делаем?"_s;
        // No queue gives no text at all, one message has a sentence of its own, and from there a
        // count is shown.
        QTest::newRow("no queue") << ComposerText::queueNote(0) << QString();
        QTest::newRow("one queued") << ComposerText::queueNote(1) << u"реплика передана — агент возьмёт её в работу"_s;
        QTest::newRow("three queued") << ComposerText::queueNote(3) << u"передано реплик: 3"_s;
        QTest::newRow("text only") << ComposerText::message(u"Привет"_s, QString()) << u"Привет"_s;
        QTest::newRow("note only") << ComposerText::message(QString(), u"N"_s) << u"N"_s;
        // The blank line between text and note appears only when both exist, so neither part alone
        // gains a stray line feed.
        QTest::newRow("text and note") << ComposerText::message(u"Привет"_s, u"N"_s) << u"Привет\n\nN"_s;
        QTest::newRow("too large") << ComposerText::tooLargeText(u"видео.mp4"_s) << u"Файл «видео.mp4» больше 100 МБ — его не приложить"_s;
    }
    void texts()
    {
        QFETCH(QString, actual);
        QFETCH(QString, expected);
        QCOMPARE(actual, expected);
    }

    void note_data()
    {
        // Only uploaded items give a line, in the order of the list, and one closing line serves
        // them all. A failed item in the middle leaves no gap: two files around it make three
        // lines.
        QTest::addColumn<QList<Item>>("items");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << QList<Item>{} << QString();
        QTest::newRow("uploading and failed only") << QList<Item>{uploading(), failed()} << QString();
        QTest::newRow("two uploaded around a failed one")
            << QList<Item>{uploaded(u"/t/A.pdf"_s), failed(), uploaded(u"/t/B.png"_s)}
            << u"Приложен файл: /t/A.pdf\nПриложен файл: /t/B.png\n(посмотри его и удали — он лежит во временной папке вложений)"_s;
    }
    void note()
    {
        QFETCH(QList<Item>, items);
        QFETCH(QString, expected);
        QCOMPARE(AttachmentTray::note(items), expected);
    }

    void trayOperations()
    {
        AttachmentTray tray;
        QVERIFY(!tray.isUploading());
        // The item is kept as a failed one instead of being dropped, so the user can see it, and
        // its id stays valid for remove() below.
        const QUuid a = tray.upload(u"a.txt"_s, "a", nullptr); // no controller: fails at once
        QVERIFY(tray.items().first().failed);
        QVERIFY(!tray.isUploading());
        tray.finish(QUuid::createUuid(), u"/x"_s); // an unknown id changes nothing
        tray.setProgress(0.5, QUuid::createUuid());
        QCOMPARE(tray.items().size(), 1);
        QCOMPARE(tray.items().first().path, std::nullopt);
        // A snapshot of the list, independent of the tray, as a send needs one to give the files
        // back if it fails.
        const QList<Item> before = tray.items();
        tray.clear();
        QVERIFY(tray.items().isEmpty());
        tray.restore(before);
        // Equality covers the whole item, id and failed flag included, not just its name.
        QCOMPARE(tray.items(), before);
        tray.restore(before); // already there: not doubled
        QCOMPARE(tray.items().size(), 1);
        // The id handed out by upload() still finds the item after clear() and restore(), so
        // restoring must not assign new ids.
        tray.remove(a);
        QVERIFY(tray.items().isEmpty());
    }

    void chip_data()
    {
        // The bar is the share of a full width of 180: 0.5 gives 90 and the failed item's 0.3
        // gives 54. The smallest share would give 0.72 and is raised to 2. The percentage is cut,
        // not rounded, so 0.999 reads 99%, and it is empty once the file has arrived or failed.
        QTest::addColumn<Item>("item");
        QTest::addColumn<QString>("percent");
        QTest::addColumn<double>("bar");
        QTest::addColumn<QString>("tip");
        QTest::newRow("0.4 per mille") << uploading(0.004) << u"0%"_s << 2.0 << u"Отправляю…"_s;
        QTest::newRow("half") << uploading(0.5) << u"50%"_s << 90.0 << u"Отправляю…"_s;
        QTest::newRow("0.999 is cut") << uploading(0.999) << u"99%"_s << 179.82 << u"Отправляю…"_s;
        QTest::newRow("uploaded") << uploaded(u"/tmp/attachments/a.txt"_s) << QString() << 180.0 << u"/tmp/attachments/a.txt"_s;
        QTest::newRow("failed") << failed() << QString() << 54.0 << u"Не дошёл — уберите и попробуйте снова"_s;
    }
    void chip()
    {
        QFETCH(Item, item);
        QFETCH(QString, percent);
        QFETCH(double, bar);
        QFETCH(QString, tip);
        QCOMPARE(AttachmentChip::percentFor(item), percent);
        // QCOMPARE compares doubles with a small relative tolerance, so 0.999 times 180 need not
        // match 179.82 to the last bit.
        QCOMPARE(AttachmentChip::barWidthFor(item), bar);
        QCOMPARE(AttachmentChip::tipFor(item), tip);
    }

    void longNameIsCut()
    {
        // The repeated part has 18 characters, so the name comes to 18 × 8 + 4 = 148, far more
        // than a chip narrower than 260 can show.
        Item item = uploaded(u"/tmp/attachments/"_s + QString(u"очень-длинное-имя-"_s).repeated(8) + u".pdf"_s);
        // The helper names its item a.txt whatever the path, so the long name has to be set
        // separately.
        item.name = QString(u"очень-длинное-имя-"_s).repeated(8) + u".pdf"_s;
        AttachmentChip chip(item);
        QVERIFY(chip.shownName().endsWith(u'…'));
        QVERIFY(chip.sizeHint().width() < 260);
        QCOMPARE(chip.toolTip(), plainToolTip(*item.path)); // the whole server path, as written
    }

    void screenshotNames_data()
    {
        // The first picture of a second has a plain name and later ones count from -2. Times are
        // compared by whole seconds: 900 ms after 09:05:07 is still that second and gives -3,
        // while one second later the count begins again.
        QTest::addColumn<QList<QDateTime>>("times");
        QTest::addColumn<QStringList>("names");
        const QDateTime t(QDate(2026, 12, 19), QTime(9, 5, 7));
        QTest::newRow("one") << QList<QDateTime>{t} << QStringList{u"screenshot-20261219-090507.png"_s};
        QTest::newRow("three in one second")
            << QList<QDateTime>{t, t.addMSecs(300), t.addMSecs(900)}
            << QStringList{u"screenshot-20261219-090507.png"_s, u"screenshot-20261219-090507-2.png"_s,
                           u"screenshot-20261219-090507-3.png"_s};
        QTest::newRow("the next second starts again")
            << QList<QDateTime>{t, t.addMSecs(200), t.addSecs(1), t.addSecs(1)}
            << QStringList{u"screenshot-20261219-090507.png"_s, u"screenshot-20261219-090507-2.png"_s,
                           u"screenshot-20261219-090508.png"_s, u"screenshot-20261219-090508-2.png"_s};
    }
    void screenshotNames()
    {
        QFETCH(QList<QDateTime>, times);
        QFETCH(QStringList, names);
        // One namer for the whole row, because it has to remember the names it gave before; a new
        // one for each time would never get to -2.
        ScreenshotNames namer;
        QStringList out;
        for (const QDateTime& t : times)
            out.append(namer.next(t));
        QCOMPARE(out, names);
    }

    void pasteReading_data()
    {
        // Image files are taken even when their names come along as text, as file managers supply
        // them. Bare picture data is taken only when there is no text beside it. Everything else
        // is left to the field's ordinary paste.
        QTest::addColumn<QStringList>("files");   // created in a temporary folder
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("picture");     // "", "png" or "image" (decoded image data only)
        QTest::addColumn<QStringList>("expectedFiles");
        QTest::addColumn<int>("expectedImages");
        QTest::addColumn<bool>("intercepted");
        QTest::newRow("text only") << QStringList{} << u"просто текст"_s << QString() << QStringList{} << 0 << false;
        QTest::newRow("two image files with their names as text")
            << QStringList{u"a.png"_s, u"b.jpg"_s} << u"a.png\nb.jpg"_s << QString()
            << QStringList{u"a.png"_s, u"b.jpg"_s} << 0 << true;
        QTest::newRow("a non-image file with its name") << QStringList{u"отчёт.pdf"_s} << u"отчёт.pdf"_s << QString()
                                                        << QStringList{} << 0 << false;
        QTest::newRow("a format Qt cannot read") << QStringList{u"photo.heic"_s} << u"photo.heic"_s << QString()
                                                 << QStringList{} << 0 << false;
        QTest::newRow("PNG picture") << QStringList{} << QString() << u"png"_s << QStringList{} << 1 << true;
        QTest::newRow("picture of another format") << QStringList{} << QString() << u"image"_s << QStringList{} << 1 << true;
        QTest::newRow("picture and text: text wins") << QStringList{} << u"подпись"_s << u"png"_s << QStringList{} << 0 << false;
        QTest::newRow("nothing") << QStringList{} << QString() << QString() << QStringList{} << 0 << false;
    }
    void pasteReading()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, text);
        QFETCH(QString, picture);
        QFETCH(QStringList, expectedFiles);
        QFETCH(int, expectedImages);
        QFETCH(bool, intercepted);
        QTemporaryDir dir;
        QMimeData mime;
        QList<QUrl> urls;
        // The contents are not pictures at all, only "bytes of a.png" and the like, yet such files
        // are expected to be taken: the choice goes by the name and not by the bytes.
        for (const QString& name : files)
            urls.append(QUrl::fromLocalFile(writeFile(dir, name, "bytes of " + name.toUtf8())));
        if (!urls.isEmpty())
            mime.setUrls(urls);
        if (!text.isEmpty())
            mime.setText(text);
        // Two ways a picture can lie on the clipboard: as finished PNG bytes, or as a decoded
        // image that has to be encoded on reading. The loop at the end expects PNG data from both.
        if (picture == "png"_L1)
            mime.setData(u"image/png"_s, pngBytes());
        else if (picture == "image"_L1)
            mime.setImageData(QImage::fromData(pngBytes(Qt::blue)));
        ScreenshotNames names;
        const std::optional<PastedImages::Found> found = PastedImages::read(&mime, names);
        QCOMPARE(found.has_value(), intercepted);
        // No value means the paste is not intercepted, and such rows have no files or pictures
        // left to compare.
        if (!found)
            return;
        QStringList got;
        for (const QString& path : found->files)
            got.append(QFileInfo(path).fileName());
        QCOMPARE(got, expectedFiles);
        QCOMPARE(found->images.size(), expectedImages);
        for (const PastedImages::Image& image : found->images) {
            QVERIFY(image.name.startsWith("screenshot-"_L1) && image.name.endsWith(".png"_L1));
            // The PNG signature at the front, then a real decode: the first alone would also pass
            // for a truncated picture.
            QVERIFY(image.data.startsWith("\x89PNG"));
            QVERIFY(!QImage::fromData(image.data, "PNG").isNull());
        }
    }

    void dropReading()
    {
        QTemporaryDir dir;
        // Only the first bytes look like a JPEG. Since this file is accepted, load() cannot be
        // decoding what is dropped.
        const QByteArray jpeg = "\xff\xd8\xff\xe0 not really a jpeg";
        QMimeData files;
        files.setUrls({QUrl::fromLocalFile(writeFile(dir, u"фото.jpg"_s, jpeg)),
                       QUrl::fromLocalFile(writeFile(dir, u"смета.xlsx"_s, "PK")),
                       QUrl(u"https://example.com/remote.png"_s)});
        ScreenshotNames names;
        const PastedImages::Found found = PastedImages::load(&files, names);
        // Unlike a paste, a drop takes local files of any type, here a spreadsheet, in the order
        // they came. The web address is left out, as it names no local file.
        QCOMPARE(found.files, (QStringList{dir.filePath(u"фото.jpg"_s), dir.filePath(u"смета.xlsx"_s)}));
        QVERIFY(found.images.isEmpty());

        QMimeData picture;
        picture.setData(u"image/png"_s, pngBytes());
        // The same namer goes on to the next call; a file keeps its own name and only bare picture
        // data needs one from it.
        const PastedImages::Found dropped = PastedImages::load(&picture, names);
        QVERIFY(dropped.files.isEmpty());
        QCOMPARE(dropped.images.size(), 1);
        QCOMPARE(dropped.images.first().data, pngBytes()); // PNG unchanged

        QMimeData text;
        text.setText(u"просто текст"_s);
        // Where read() answers "not mine" with no value, load() gives an empty result, so its
        // callers test isEmpty().
        QVERIFY(PastedImages::load(&text, names).isEmpty());
        QVERIFY(!PastedImages::carriesAttachments(&text));
        QVERIFY(PastedImages::carriesAttachments(&picture));
    }

    void pasteKey_data()
    {
        // Only Control together with the V key is the paste key; any further modifier leaves the
        // event to others. Each row gives the modifiers twice, once as Qt reports them and once as
        // the raw platform state.
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<quint32>("scanCode");
        QTest::addColumn<quint32>("native"); // the X11/Wayland modifier state: Control 0x4, Lock 0x2
        QTest::addColumn<bool>("expected");
        QTest::newRow("Ctrl+V") << int(Qt::Key_V) << int(Qt::ControlModifier) << 55u << 0x4u << true;
        // Qt's modifiers are the same as in the row above, for Qt has no flag for Caps Lock. Only
        // the raw state differs, 0x6 being Control 0x4 plus Lock 0x2, so that is what has to
        // reject it.
        QTest::newRow("Ctrl+V with Caps Lock") << int(Qt::Key_V) << int(Qt::ControlModifier) << 55u << 0x6u << false;
        QTest::newRow("Ctrl+Shift+V") << int(Qt::Key_V) << int(Qt::ControlModifier | Qt::ShiftModifier) << 55u << 0x5u << false;
        QTest::newRow("Ctrl+Alt+V") << int(Qt::Key_V) << int(Qt::ControlModifier | Qt::AltModifier) << 55u << 0xCu << false;
        QTest::newRow("Ctrl+Meta+V") << int(Qt::Key_V) << int(Qt::ControlModifier | Qt::MetaModifier) << 55u << 0x44u << false;
        QTest::newRow("Ctrl+V on the keypad") << int(Qt::Key_V) << int(Qt::ControlModifier | Qt::KeypadModifier) << 55u << 0x4u << false;
        QTest::newRow("V alone") << int(Qt::Key_V) << int(Qt::NoModifier) << 55u << 0x0u << false;
        // Under a Cyrillic layout the key code is that of the Cyrillic letter, not Key_V. The row
        // is accepted because the scan code 55 still names the same physical key.
        QTest::newRow("Ctrl and the V key, Cyrillic layout") << 0x041c << int(Qt::ControlModifier) << 55u << 0x4u << true;
        QTest::newRow("Ctrl+C") << int(Qt::Key_C) << int(Qt::ControlModifier) << 54u << 0x4u << false;
    }
    void pasteKey()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(quint32, scanCode);
        QFETCH(quint32, native);
        QFETCH(bool, expected);
        // This constructor is the one that fills in the native fields. The native virtual key
        // stays 0 in every row, so no verdict can rest on it.
        const QKeyEvent event(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), scanCode, 0, native);
        QCOMPARE(PasteWatcher::isPasteKey(event), expected);
    }

    void menuItems_data()
    {
        // An unset value and a chosen one must look different in the menu: without a model the
        // default entry is marked, and without a depth no depth is. The summary still names what
        // will really be used, taken from the catalogue.
        QTest::addColumn<std::optional<QString>>("model");
        QTest::addColumn<std::optional<QString>>("effort");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QStringList>("checkedModels");
        QTest::addColumn<QStringList>("checkedEfforts");
        // The test console's catalogue: models "" По умолчанию, opus, sonnet, …; efforts low, medium, high.
        QTest::newRow("nothing set: the default entries")
            << std::optional<QString>() << std::optional<QString>() << u"Sonnet · средне"_s << QStringList{u""_s}
            << QStringList{};
        QTest::newRow("chosen")
            << std::optional<QString>(u"opus"_s) << std::optional<QString>(u"high"_s) << u"Opus · глубоко"_s
            << QStringList{u"opus"_s} << QStringList{u"high"_s};
        QTest::newRow("an unknown depth names itself in lower case")
            << std::optional<QString>(u"opus"_s) << std::optional<QString>(u"MAX"_s) << u"Opus · max"_s
            << QStringList{u"opus"_s} << QStringList{};
    }
    void menuItems()
    {
        QFETCH(std::optional<QString>, model);
        QFETCH(std::optional<QString>, effort);
        QFETCH(QString, summary);
        QFETCH(QStringList, checkedModels);
        QFETCH(QStringList, checkedEfforts);
        const ModelCatalogue catalogue = json::decode<ModelCatalogue>(ScriptedChat::catalogue());
        RelaySession session;
        session.model = model;
        session.effort = effort;
        QCOMPARE(ComposerText::modelSummary(catalogue, session), summary);
        // Returns the ids of the marked items and adds a "<mark of …>" entry wherever the symbol
        // and the checked flag disagree. One comparison then covers the choice and the way it is
        // drawn.
        auto checked = [](const QList<ComposerText::MenuItem>& items) {
            QStringList out;
            for (const ComposerText::MenuItem& item : items) {
                if (item.checked)
                    out.append(item.id);
                if ((item.symbol == "checkmark"_L1) != item.checked)
                    out.append(u"<mark of "_s + item.id + u'>');
            }
            return out;
        };
        QCOMPARE(checked(ComposerText::modelItems(catalogue, session)), checkedModels);
        QCOMPARE(checked(ComposerText::effortItems(catalogue, session)), checkedEfforts);
        // Before the catalogue is there the button has a neutral label and the menu has no
        // entries, whatever the session has chosen.
        QCOMPARE(ComposerText::modelSummary(std::nullopt, session), u"модель"_s);
        QVERIFY(ComposerText::modelItems(std::nullopt, session).isEmpty());
    }

    void modeItems()
    {
        const QList<ComposerText::MenuItem> items = ComposerText::modeItems(PermissionMode::acceptEdits);
        QStringList titles, symbols;
        for (const ComposerText::MenuItem& item : items) {
            titles.append(item.title);
            symbols.append(item.symbol);
            // A name without a glyph would show as an empty spot in the menu, so each symbol is
            // looked up in the icon table too.
            QVERIFY2(!symbolGlyph(item.symbol).isEmpty(), qPrintable(item.symbol));
        }
        QCOMPARE(titles, (QStringList{u"Авто"_s, u"Спрашивать"_s, u"Правки без вопросов"_s, u"Только план"_s}));
        // The current mode, third in the list, gives up its own symbol for the check mark; the
        // other three keep theirs.
        QCOMPARE(symbols, (QStringList{u"bolt"_s, u"hand.raised"_s, u"checkmark"_s, u"scroll"_s}));
        // The symbol for a mode by itself is unaffected by the choice, so the current mode still
        // has its own picture outside the menu.
        QCOMPARE(ComposerText::modeSymbol(PermissionMode::acceptEdits), u"chevron.left.forwardslash.chevron.right"_s);
    }

    // ---- against the console

    void typeAndSend()
    {
        Fixture f;
        // Fires on every attempt to send, even one with nothing to send, as
        // nothingToSendSendsNothing shows. The spies have to exist before the first key.
        QSignalSpy attempts(f.composer.get(), &Composer::sendAttempted);
        QSignalSpy drafts(f.composer.get(), &Composer::draftChanged);
        QCOMPARE(f.field()->placeholderText(), u"Что делаем?"_s);
        QVERIFY(!f.sendButton()->isEnabled());
        QCOMPARE(f.sendButton()->opacity(), 0.35);
        f.type(u"Проверь вход с пробелом"_s);
        QCOMPARE(f.composer->draft(), u"Проверь вход с пробелом"_s);
        QVERIFY(!drafts.isEmpty());
        QVERIFY(f.sendButton()->isEnabled());
        QCOMPARE(f.sendButton()->opacity(), 1.0);
        // The draft is stored here by hand so that its removal can be seen: after Return nothing
        // may be left under this chat.
        saveDraft(*f.preferences, f.composer->draft(), kChat);

        // keyClick returns only after the key has been handled, so the plain comparisons below see
        // the state before the event loop could bring in an answer.
        QTest::keyClick(f.field(), Qt::Key_Return);
        QCOMPARE(attempts.size(), 1);
        QCOMPARE(f.field()->toPlainText(), QString()); // at once, before the console answers
        QCOMPARE(loadDraft(*f.preferences, kChat), std::nullopt);
        QTRY_COMPARE(f.prompts(), QStringList{u"Проверь вход с пробелом"_s});

        // Shift+Return breaks the line; the button sends the same way.
        f.type(u"первая"_s);
        QTest::keyClick(f.field(), Qt::Key_Return, Qt::ShiftModifier);
        typeInto(f.field(), u"вторая"_s);
        QCOMPARE(f.composer->draft(), u"первая\nвторая"_s);
        QTest::mouseClick(f.sendButton(), Qt::LeftButton);
        QTRY_COMPARE(f.prompts().size(), 2);
        QCOMPARE(f.prompts().last(), u"первая\nвторая"_s);
        QCOMPARE(f.controller->lastError(), std::nullopt);
    }

    void nothingToSendSendsNothing()
    {
        Fixture f;
        QSignalSpy attempts(f.composer.get(), &Composer::sendAttempted);
        f.type(u"  "_s);
        QTest::keyClick(f.field(), Qt::Key_Return);
        QCOMPARE(attempts.size(), 1); // the feed still follows its end
        QCOMPARE(f.composer->draft(), u"  "_s);
        // A missing request can only be shown by waiting: checked at once, the list would be empty
        // even if a prompt were on its way.
        QTest::qWait(100);
        QVERIFY(f.prompts().isEmpty());
    }

    void attachTwoFilesAndSend()
    {
        Fixture f;
        // Holding back the answer for 300 ms leaves the files uploading long enough to check the
        // strip, the disabled button and the ignored Return key.
        f.console.addFault(HttpFault::route("POST", kFiles).delay(300));
        // 2 MiB, so the body travels in more than one piece; the test later compares it whole with
        // what the console received.
        const QByteArray big(2 * 1024 * 1024, 'x');
        const QString a = writeFile(f.dir, u"схема входа.pdf"_s, big);
        const QString b = writeFile(f.dir, u"лог.txt"_s, "строка лога\n");
        f.composer->attachPaths({a, b});
        AttachmentStrip* strip = f.child<AttachmentStrip>(u"attachmentStrip"_s);
        QVERIFY(strip->isVisible());
        QCOMPARE(strip->chips().size(), 2);
        QVERIFY(f.composer->tray()->isUploading());
        QCOMPARE(test::shownToolTip(strip->chips().first()->toolTip()), u"Отправляю…"_s);

        // Return does nothing while a file uploads.
        f.type(u"Посмотри"_s);
        QVERIFY(!f.sendButton()->isEnabled());
        QTest::keyClick(f.field(), Qt::Key_Return);
        // The text staying in the field is the proof that the key was ignored, since a send
        // empties the field at once.
        QCOMPARE(f.composer->draft(), u"Посмотри"_s);

        // The bytes go out before the delayed answer: the share reaches 1 while still uploading.
        QTRY_COMPARE(f.composer->tray()->items().first().progress, 1.0);
        QVERIFY(f.composer->tray()->items().first().uploading());
        // A share of exactly 1 reads 100% as long as the answer is outstanding. The percentage
        // disappears only when the path arrives, not when the last byte has left.
        QCOMPARE(strip->chips().first()->percentText(), u"100%"_s);
        QVERIFY(f.settled());
        QCOMPARE(test::shownToolTip(strip->chips().first()->toolTip()), u"/tmp/attachments/схема входа.pdf"_s);
        QCOMPARE(strip->chips().first()->percentText(), QString());
        // The two went up side by side: find each by its name.
        QMap<QString, RecordedRequest> uploads;
        for (const RecordedRequest& r : f.requestsTo(kFiles))
            uploads.insert(r.queryValue("name"), r);
        // QMap sorts its keys, so the expected order is alphabetical and does not depend on which
        // upload reached the console first.
        QCOMPARE(uploads.keys(), (QStringList{u"лог.txt"_s, u"схема входа.pdf"_s}));
        QCOMPARE(uploads[u"схема входа.pdf"_s].body, big);
        QCOMPARE(uploads[u"схема входа.pdf"_s].header("Content-Type"), "application/octet-stream"_ba);
        QCOMPARE(uploads[u"лог.txt"_s].body, "строка лога\n"_ba);
        QVERIFY(f.sendButton()->isEnabled());

        QTest::keyClick(f.field(), Qt::Key_Return);
        // The tray is emptied within the key press, like the text, before the console has seen the
        // prompt.
        QVERIFY(f.composer->tray()->items().isEmpty());
        QVERIFY(!strip->isVisible());
        QTRY_COMPARE(f.prompts().size(), 1);
        // The note follows the order in which the files were attached, not the order in which
        // their uploads ended, and is set off from the text by a blank line.
        QCOMPARE(f.prompts().first(),
                 u"Посмотри\n\nПриложен файл: /tmp/attachments/схема входа.pdf\nПриложен файл: /tmp/attachments/лог.txt\n"
                 "(посмотри его и удали — он лежит во временной папке вложений)"_s);
    }

    void aFileAloneIsSentAsTheNote()
    {
        Fixture f;
        f.composer->attachPaths({writeFile(f.dir, u"a.txt"_s, "a")});
        QVERIFY(f.settled());
        QTest::mouseClick(f.sendButton(), Qt::LeftButton);
        // The expected text is made with the same note() that its own table pins down, so only the
        // composing is tested here: no text means no blank line in front.
        QTRY_COMPARE(f.prompts(), QStringList{AttachmentTray::note({uploaded(u"/tmp/attachments/a.txt"_s)})});
    }

    void refusedUpload()
    {
        Fixture f;
        // times(1) limits the refusal to one request; a later upload would be answered normally.
        f.console.addFault(HttpFault::route("POST", kFiles).respond(Response::error(500, u"disk_full"_s)).times(1));
        f.composer->attachPaths({writeFile(f.dir, u"a.txt"_s, "a")});
        QVERIFY(f.settled());
        AttachmentChip* chip = f.child<AttachmentStrip>(u"attachmentStrip"_s)->chips().first();
        QVERIFY(chip->item().failed);
        QCOMPARE(test::shownToolTip(chip->toolTip()), u"Не дошёл — уберите и попробуйте снова"_s);
        auto* error = f.child<QLabel>(u"composerError"_s);
        QVERIFY(error->isVisible());
        // The line shows the controller's own error text, word for word. The chip has only its
        // fixed tip, so the reason for the refusal is found here.
        QCOMPARE(error->text(), *f.controller->lastError());
        QVERIFY2(test::sameInk(test::inkOf(error), Theme::tokens().danger), qPrintable(test::inkOf(error).name()));
        QVERIFY(!f.sendButton()->isEnabled()); // a failed file alone is nothing to send

        QTest::mouseClick(chip->removeButton(), Qt::LeftButton);
        QTRY_VERIFY(f.composer->tray()->items().isEmpty());
    }

    void fileOverTheLimitIsRefusedBeforeSending()
    {
        Fixture f;
        const QString path = f.dir.filePath(u"видео.mp4"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // One byte over the limit is the smallest size that has to be refused, so this checks the
        // exact boundary as well.
        QVERIFY(file.resize(AttachmentTray::uploadLimit + 1)); // sparse: takes no disk
        file.close();
        // Three paths in one call: too large, not there, and good. Each is judged by itself, so
        // the first two must not hold up the third.
        f.composer->attachPaths({path, f.dir.filePath(u"нет такого"_s), writeFile(f.dir, u"a.txt"_s, "a")});
        // The whole notice is compared, which also shows that the missing path adds no message of
        // its own.
        QCOMPARE(f.composer->notice(), u"Файл «видео.mp4» больше 100 МБ — его не приложить"_s);
        QVERIFY(f.child<QLabel>(u"composerNotice"_s)->isVisible());
        QVERIFY(f.settled());
        QCOMPARE(f.composer->tray()->items().size(), 1); // the missing one is skipped, the other still goes
        const QList<RecordedRequest> uploads = f.requestsTo(kFiles);
        QCOMPARE(uploads.size(), 1);
        QCOMPARE(uploads.first().queryValue("name"), u"a.txt"_s);
    }

    void failedSendGivesTextAndFilesBack()
    {
        Fixture f;
        f.composer->attachPaths({writeFile(f.dir, u"a.txt"_s, "a")});
        QVERIFY(f.settled());
        // Copied before the send empties the tray, for comparing with what comes back.
        const QList<Item> files = f.composer->tray()->items();
        f.console.addFault(HttpFault::route("POST", kPrompt).respond(Response::error(500, u"boom"_s)).times(1));
        f.type(u"Почини вход"_s);
        QTest::keyClick(f.field(), Qt::Key_Return);
        QCOMPARE(f.composer->draft(), QString());
        QTRY_VERIFY(f.controller->lastError().has_value());
        QTRY_COMPARE(f.composer->draft(), u"Почини вход"_s);
        QCOMPARE(f.composer->tray()->items(), files);
        // The saved draft is written again along with the field, so the unsent text is kept in
        // both places.
        QCOMPARE(loadDraft(*f.preferences, kChat), u"Почини вход"_s);
        QVERIFY(f.child<QLabel>(u"composerError"_s)->isVisible());

        // Text typed while the prompt was on its way stays as it is; the files still come back.
        f.console.addFault(HttpFault::route("POST", kPrompt).respond(Response::error(500, u"boom"_s)).delay(200).times(1));
        // The field and the tray still hold what the first failure gave back, so this sends the
        // same prompt again.
        QTest::keyClick(f.field(), Qt::Key_Return);
        QVERIFY(f.composer->tray()->items().isEmpty());
        f.type(u"новое"_s);
        // Wait for the second request first: the tray is filled again only after its delayed
        // refusal.
        QTRY_COMPARE(f.requestsTo(kPrompt).size(), 2);
        QTRY_COMPARE(f.composer->tray()->items(), files);
        // The older text is given up here in favour of the newer. Putting it back would overwrite
        // or mix into what the user is typing.
        QCOMPARE(f.composer->draft(), u"новое"_s);

        // The next send goes through and clears the error line.
        QTest::keyClick(f.field(), Qt::Key_Return);
        // Three because the two refused prompts are recorded as well; only this last one was
        // accepted.
        QTRY_COMPARE(f.prompts().size(), 3);
        QTRY_VERIFY(!f.controller->lastError().has_value());
        QTRY_VERIFY(!f.child<QLabel>(u"composerError"_s)->isVisible());
    }

    void pasteAnImage()
    {
        Fixture f;
        // A paste is looked at only while the field has the focus, so without this wait the key
        // would go past the watcher.
        QVERIFY(f.focusField());
        QVERIFY(f.composer->pasteWatcher()->active());
        // On the heap and never deleted here, because the clipboard takes ownership of the data it
        // is given. The same holds for the second one below.
        auto* picture = new QMimeData;
        picture->setData(u"image/png"_s, pngBytes());
        QGuiApplication::clipboard()->setMimeData(picture);
        QTest::keyClick(f.field(), Qt::Key_V, Qt::ControlModifier);
        QVERIFY(f.field()->toPlainText().isEmpty()); // swallowed
        QVERIFY(f.settled());
        // The file has settled, so its request has been answered and must be on record; no further
        // waiting is needed.
        QCOMPARE(f.requestsTo(kFiles).size(), 1);
        const RecordedRequest upload = f.requestsTo(kFiles).first();
        QVERIFY(upload.queryValue("name").startsWith("screenshot-"_L1));
        QCOMPARE(upload.body, pngBytes());

        // Copied image files go up under their own names.
        const QString shot = writeFile(f.dir, u"снимок.png"_s, pngBytes(Qt::green));
        auto* files = new QMimeData;
        files->setUrls({QUrl::fromLocalFile(shot)});
        // The path comes along as text, as in a copy from a file manager. The picture has to win,
        // or the path would be pasted into the field.
        files->setText(shot);
        QGuiApplication::clipboard()->setMimeData(files);
        QTest::keyClick(f.field(), Qt::Key_V, Qt::ControlModifier);
        QVERIFY(f.settled());
        QCOMPARE(f.requestsTo(kFiles).size(), 2);
        QCOMPARE(f.requestsTo(kFiles).last().queryValue("name"), u"снимок.png"_s);

        // Text pastes as text.
        QGuiApplication::clipboard()->setText(u"вставленный текст"_s);
        QTest::keyClick(f.field(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(f.field()->toPlainText(), u"вставленный текст"_s);
        // Still the two uploads from before: pasted text must not start another.
        QCOMPARE(f.requestsTo(kFiles).size(), 2);

        // Without the focus the watcher lets everything through.
        f.field()->clearFocus();
        QTRY_VERIFY(!f.composer->pasteWatcher()->active());
    }

    void dropFiles()
    {
        Fixture f;
        auto* box = f.composer->box();
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(writeFile(f.dir, u"смета.xlsx"_s, "PK\x03\x04")),
                      QUrl::fromLocalFile(writeFile(f.dir, u"фото.jpg"_s, "\xff\xd8\xff"))});
        const QPoint at = box->rect().center();
        // The event keeps a pointer to the data and not a copy, so the QMimeData has to live as
        // long as the events built on it.
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(box, &enter);
        QVERIFY(enter.isAccepted());
        QVERIFY(box->dropping());
        // While files hover the frame is 2 wide in the accent colour; leaving takes it back to 1.
        // The drop further down has to clear the dropping state too, since no leave event follows
        // a drop.
        QCOMPARE(box->borderWidth(), 2);
        QCOMPARE(box->borderColor(), Theme::tokens().accent);
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(box, &leave);
        QVERIFY(!box->dropping());
        QCOMPARE(box->borderWidth(), 1);

        // The leave event ended the first drag, so the box is entered again before the drop, in
        // the order a real drag has.
        QCoreApplication::sendEvent(box, &enter);
        QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(box, &drop);
        QVERIFY(drop.isAccepted());
        QVERIFY(!box->dropping());
        QVERIFY(f.settled());
        QTRY_COMPARE(f.requestsTo(kFiles).size(), 2);
        QCOMPARE(f.requestsTo(kFiles)[0].queryValue("name"), u"смета.xlsx"_s);
        QCOMPARE(f.requestsTo(kFiles)[0].body, "PK\x03\x04"_ba);
        QCOMPARE(f.requestsTo(kFiles)[1].queryValue("name"), u"фото.jpg"_s);

        // A text drag is the field's own.
        QMimeData text;
        text.setText(u"текст"_s);
        QDragEnterEvent textEnter(at, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(box, &textEnter);
        QVERIFY(!textEnter.isAccepted());
    }

    void remoteChatIsReadOnly()
    {
        // The chat is remote and its agent runs at the same time, so both conditions meet:
        // read-only has to win over the invitation to add something.
        Fixture f(true, u"running"_s, ScriptedChat::remoteSessionId);
        QCOMPARE(f.field()->placeholderText(), u"Задача идёт в терминале на компьютере — только чтение"_s);
        QVERIFY(!f.field()->isEnabled());
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(writeFile(f.dir, u"a.txt"_s, "a"))});
        // The disabled field does not cover this call, as a drop reaches the composer by another
        // way; it has to refuse by itself and say so with false.
        QVERIFY(!f.composer->handleDrop(&mime));
        QTest::qWait(50);
        QVERIFY(f.composer->tray()->items().isEmpty());
        QVERIFY(!f.composer->pasteWatcher()->active());
    }

    void modelDepthAndModeMenus()
    {
        Fixture f;
        auto* model = f.child<QAbstractButton>(u"modelMenuButton"_s);
        auto* mode = f.child<QAbstractButton>(u"modeMenuButton"_s);
        QCOMPARE(model->text(), u"Sonnet · средне"_s);
        QCOMPARE(mode->text(), u"Спрашивать"_s);

        QTest::mouseClick(model, Qt::LeftButton);
        QTRY_VERIFY(f.composer->modelMenu()->isVisible());
        // Models and depths share one menu, each group under its heading. The mark is on Sonnet
        // and not on the default entry, as the session names its model.
        QCOMPARE(Fixture::texts(f.composer->modelMenu()),
                 (QStringList{u"# Модель"_s, u"По умолчанию"_s, u"Opus"_s, u"Sonnet ✓"_s, u"Haiku"_s, u"# Размышления"_s,
                              u"Быстро"_s, u"Средне ✓"_s, u"Глубоко"_s}));
        Fixture::action(f.composer->modelMenu(), u"Opus"_s)->trigger();
        // trigger() runs the action but does not close the menu as a click would, so it is closed
        // by hand before the next step.
        f.composer->modelMenu()->close();
        QTRY_COMPARE(model->text(), u"Opus · средне"_s); // as the console has it after the change
        // The request carries only the field that was changed, so the depth set elsewhere is not
        // overwritten by an old value.
        QCOMPARE(f.patches(), (QList<QJsonObject>{QJsonObject{{u"model"_s, u"opus"_s}}}));

        QTest::mouseClick(model, Qt::LeftButton);
        Fixture::action(f.composer->modelMenu(), u"Глубоко"_s)->trigger();
        f.composer->modelMenu()->close();
        QTRY_COMPARE(model->text(), u"Opus · глубоко"_s);
        QCOMPARE(f.patches().last(), (QJsonObject{{u"effort"_s, u"high"_s}}));

        QTest::mouseClick(mode, Qt::LeftButton);
        QTRY_VERIFY(f.composer->modeMenu()->isVisible());
        QCOMPARE(Fixture::texts(f.composer->modeMenu()),
                 (QStringList{u"# Что агент делает без вопросов"_s, u"Авто"_s, u"Спрашивать ✓"_s, u"Правки без вопросов"_s,
                              u"Только план"_s}));
        Fixture::action(f.composer->modeMenu(), u"Только план"_s)->trigger();
        f.composer->modeMenu()->close();
        QTRY_COMPARE(mode->text(), u"Только план"_s);
        QCOMPARE(f.patches().last(), (QJsonObject{{u"permissionMode"_s, u"plan"_s}}));

        // A refused change shows the error and keeps what the console has.
        f.console.addFault(HttpFault::route("PATCH", kSession).respond(Response::error(500, u"x"_s)).times(1));
        QTest::mouseClick(mode, Qt::LeftButton);
        Fixture::action(f.composer->modeMenu(), u"Авто"_s)->trigger();
        f.composer->modeMenu()->close();
        QTRY_VERIFY(f.child<QLabel>(u"composerError"_s)->isVisible());
        // Compared without waiting, because the visible error shows that the refusal has already
        // been handled.
        QCOMPARE(mode->text(), u"Только план"_s);
    }

    void workingAgent()
    {
        Fixture f(true, u"running"_s);
        QVERIFY(f.controller->isWorking());
        QCOMPARE(f.field()->placeholderText(), u"Можно дописать — уйдёт в работу"_s);
        // The field has no label: its prompt names it to screen readers.
        QCOMPARE(f.field()->accessibleName(), u"Можно дописать — уйдёт в работу"_s);
        auto* stop = f.child<SymbolButton>(u"interruptButton"_s);
        QVERIFY(stop->isVisible());
        // The two buttons take turns: with a working agent and an empty field only the stop button
        // is there.
        QVERIFY(!f.sendButton()->isVisible());

        // One letter turns it into the send button; the prompt is handed over and shown as queued.
        f.type(u"и"_s);
        QVERIFY(f.sendButton()->isVisible());
        QVERIFY(!stop->isVisible());
        f.type(u"ещё проверь выход"_s);
        // Holds back the answer so that the queue note can be seen and shot while the prompt is on
        // its way.
        f.console.addFault(HttpFault::route("POST", kPrompt).delay(300).times(1));
        QTest::keyClick(f.field(), Qt::Key_Return);
        auto* queue = f.child<QLabel>(u"composerQueue"_s);
        QTRY_VERIFY(queue->isVisible());
        QCOMPARE(queue->text(), u"реплика передана — агент возьмёт её в работу"_s);
        // The secondary style: the primary colour at the secondary strength.
        QVERIFY2(test::sameInk(test::inkOf(queue), Theme::tokens().secondary), qPrintable(test::inkOf(queue).name()));
        // The strength of the colour is compared apart from its hue. The tolerance of 0.02 is
        // about five of the 255 steps of an 8-bit alpha.
        QVERIFY(qAbs(test::inkOf(queue).alphaF() - Theme::tokens().secondary.alphaF()) < 0.02);
        f.fit();
        test::saveShot(f.composer.get(), u"composer-working-dark"_s);
        // The two calls to type() simply follow each other, so there is no space after the first
        // letter.
        QTRY_COMPARE(f.prompts(), QStringList{u"иещё проверь выход"_s});
        // Sending emptied the field, so the stop button is back in its place, and from that swap
        // the double-click interval runs.
        QVERIFY(stop->isVisible());

        // Past the double-click interval of the swap, a click on the stop button interrupts.
        f.clock.advance(std::chrono::milliseconds(QApplication::doubleClickInterval()));
        QTest::mouseClick(stop, Qt::LeftButton);
        QTRY_COMPARE(f.requestsTo(u"/api/sessions/{id}/interrupt"_s).size(), 1);
        QTRY_VERIFY(!queue->isVisible()); // an interrupted turn takes nothing more
        // The command menu's interrupt item does the same.
        Fixture::action(f.composer->commandMenu(), u"Прервать ход"_s)->trigger();
        QTRY_COMPARE(f.requestsTo(u"/api/sessions/{id}/interrupt"_s).size(), 2);
    }

    // A double click on "Отправить" while the agent works: the first click sends, the stop
    // button takes its place, and the second click lands on it within the double-click interval:
    // it is ignored. A click after the interval interrupts.
    void doubleClickOnSend()
    {
        Fixture f(true, u"running"_s);
        f.type(u"ещё проверь выход"_s);
        QVERIFY(f.sendButton()->isVisible());
        QTest::mouseClick(f.sendButton(), Qt::LeftButton);
        auto* stop = f.child<SymbolButton>(u"interruptButton"_s);
        QVERIFY(stop->isVisible());
        // One millisecond short of the interval, the latest moment at which the click still has to
        // be ignored. With an interval of 400 ms this is 399.
        f.clock.advance(std::chrono::milliseconds(QApplication::doubleClickInterval() - 1));
        QTest::mouseClick(stop, Qt::LeftButton);
        QTRY_COMPARE(f.prompts(), QStringList{u"ещё проверь выход"_s});
        // Real time passes here, but the fake clock stands still, so the click below is still
        // measured from 399 of 400 ms.
        QTest::qWait(100);
        QVERIFY(f.requestsTo(u"/api/sessions/{id}/interrupt"_s).isEmpty());
        // Brings the time since the swap to exactly the interval, where a click counts again: the
        // boundary itself belongs to the allowed side.
        f.clock.advance(std::chrono::milliseconds(1));
        QTest::mouseClick(stop, Qt::LeftButton);
        QTRY_COMPARE(f.requestsTo(u"/api/sessions/{id}/interrupt"_s).size(), 1);
    }

    void compactConfirmation()
    {
        Fixture f;
        QTest::mouseClick(f.child<ContextGauge>(u"contextGauge"_s), Qt::LeftButton);
        ConfirmDialog* dialog = f.composer->confirmation();
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->isVisible());
        QCOMPARE(dialog->windowModality(), Qt::WindowModal);
        QCOMPARE(dialog->windowTitle(), u"Сжать контекст разговора?"_s);
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        // confirmation() becomes null again once the dialog has gone, which also makes room for
        // the next one.
        QTRY_VERIFY(!f.composer->confirmation());
        // Gives a request that should not exist the time to arrive before the record is checked.
        QTest::qWait(50);
        QVERIFY(f.requestsTo(u"/api/sessions/{id}/compact"_s).isEmpty());

        // The gauge and the command menu lead to the same question, so the menu item must not
        // compact without asking either.
        Fixture::action(f.composer->commandMenu(), u"Сжать контекст"_s)->trigger();
        QTRY_VERIFY(f.composer->confirmation() && f.composer->confirmation()->isVisible());
        QTest::mouseClick(f.composer->confirmation()->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(f.requestsTo(u"/api/sessions/{id}/compact"_s).size(), 1);
    }

    void makeTask()
    {
        Fixture f;
        QTest::mouseClick(f.child<SymbolButton>(u"taskButton"_s), Qt::LeftButton);
        ConfirmDialog* dialog = f.composer->confirmation();
        QTRY_VERIFY(dialog && dialog->isVisible());
        QCOMPARE(dialog->windowTitle(), u"Завести дело из этого разговора"_s);
        QCOMPARE(dialog->field()->placeholderText(), u"Что осталось сделать"_s);
        typeInto(dialog->field(), u"дописать тесты"_s);
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(f.requestsTo(u"/api/projects/{id}/tasks"_s).size(), 2); // the creation and the reload
        const QList<RecordedRequest> tasks = f.requestsTo(u"/api/projects/{id}/tasks"_s);
        QCOMPARE(tasks[0].method, "POST"_ba);
        // The raw path has the real project in it, while requestsTo matched the route by its
        // pattern.
        QCOMPARE(tasks[0].rawPath, "/api/projects/zuvex/tasks"_ba);
        // Besides the typed text, the task takes its title and chat id from the session, so it can
        // be traced back to the conversation.
        QCOMPARE(tasks[0].json().toObject(),
                 (QJsonObject{{u"title"_s, u"Пароль с пробелом в форме входа"_s}, {u"remaining"_s, u"дописать тесты"_s},
                              {u"chatId"_s, kChat}}));
        QCOMPARE(tasks[1].method, "GET"_ba);
        QCOMPARE(f.composer->notice(), QString());

        // Asked again, the field is empty; an empty field still makes the task; a refusal is shown.
        f.console.addFault(HttpFault::route("POST", u"/api/projects/{id}/tasks"_s).respond(Response::error(500, u"x"_s)).times(1));
        Fixture::action(f.composer->commandMenu(), u"В задачи"_s)->trigger();
        dialog = f.composer->confirmation();
        QTRY_VERIFY(dialog && dialog->isVisible());
        QCOMPARE(dialog->field()->text(), QString());
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        // Two requests from the first task and two more now, so index 2 is the creation that was
        // refused.
        QTRY_COMPARE(f.requestsTo(u"/api/projects/{id}/tasks"_s).size(), 4);
        // An empty field is sent as an empty string and not left out: a missing key would read as
        // undefined and fail this comparison.
        QCOMPARE(f.requestsTo(u"/api/projects/{id}/tasks"_s)[2].json().toObject().value("remaining"_L1), QJsonValue(u""_s));
        // Only the beginning is fixed; what follows is the reason for the failure.
        QTRY_VERIFY(f.composer->notice().startsWith(u"Задача не заведена: "_s));
        QVERIFY(f.child<QLabel>(u"composerNotice"_s)->isVisible());
        QVERIFY(test::sameInk(test::inkOf(f.child<QLabel>(u"composerNotice"_s)), Theme::tokens().danger));
    }

    // The task dialog by keyboard alone: the field has the focus, Tab follows the dialog's
    // reading order, Return makes the task.
    void makeTaskByKeyboard()
    {
        Fixture f;
        Fixture::action(f.composer->commandMenu(), u"В задачи"_s)->trigger();
        ConfirmDialog* dialog = f.composer->confirmation();
        QTRY_VERIFY(dialog && dialog->isVisible());
        // QApplication::focusWidget() can only be the dialog's field once its window is active, so
        // activation is awaited first.
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        QTRY_COMPARE(QApplication::focusWidget(), dialog->field());
        const QList<QWidget*> walk = test::tabWalk(dialog);
        QCOMPARE(walk, (QList<QWidget*>{dialog->field(), dialog->cancelButton(), dialog->confirmButton()}));
        // An empty string means that the order is right; otherwise it holds the explanation, which
        // becomes the failure message.
        QVERIFY2(test::readingOrderFault(walk).isEmpty(), qPrintable(test::readingOrderFault(walk)));
        typeInto(dialog->field(), u"дописать тесты"_s);
        // Return in the field has to confirm, even though the cancel button comes before the
        // confirm button in the Tab order.
        QTest::keyClick(dialog->field(), Qt::Key_Return);
        QTRY_COMPARE(f.requestsTo(u"/api/projects/{id}/tasks"_s).size(), 2);
        QCOMPARE(f.requestsTo(u"/api/projects/{id}/tasks"_s)[0].json().toObject().value("remaining"_L1),
                 QJsonValue(u"дописать тесты"_s));
    }

    void attachDialog()
    {
        Fixture f;
        QTest::mouseClick(f.child<SymbolButton>(u"attachButton"_s), Qt::LeftButton);
        // Searched from the composer's window by object name, since the composer offers no
        // accessor for this dialog as it does for its confirmation.
        auto* dialog = f.composer->window()->findChild<QFileDialog*>(u"attachDialog"_s);
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), u"Что приложить к реплике"_s);
        QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFiles);
        QCOMPARE(dialog->labelText(QFileDialog::Accept), u"Приложить"_s);
        QCOMPARE(dialog->windowModality(), Qt::WindowModal);
        // The file has to exist: in ExistingFiles mode the dialog refuses to accept a name it
        // cannot find.
        dialog->selectFile(writeFile(f.dir, u"a.txt"_s, "a"));
        // QFileDialog makes accept() protected, while it is public in QDialog. The call through
        // the base is virtual, so the file dialog's own version still runs.
        static_cast<QDialog*>(dialog)->accept(); // the dialog's own check of the chosen file runs
        QVERIFY(f.settled());
        QCOMPARE(f.requestsTo(kFiles).size(), 1);
        QCOMPARE(f.requestsTo(kFiles).first().queryValue("name"), u"a.txt"_s);
        QTRY_VERIFY(f.field()->hasFocus());
    }

    void textScale_data()
    {
        // A size that is zero or negative cannot be used and gives way to the default of 15; a
        // positive one is taken as stored.
        QTest::addColumn<double>("stored");
        QTest::addColumn<double>("size");
        QTest::newRow("zero") << 0.0 << 15.0;
        QTest::newRow("negative") << -3.0 << 15.0;
        QTest::newRow("18") << 18.0 << 18.0;
    }
    void textScale()
    {
        QFETCH(double, stored);
        QFETCH(double, size);
        auto preferences = Preferences::inMemory();
        preferences->setDouble(u"zuvex.textScale"_s, stored);
        // The controller is never started, and the composer gets neither a store nor a workspace:
        // it has to be constructible from a tab and preferences alone.
        auto controller = std::make_shared<SessionController>(
            RelaySession{}, RelayCredentials{*RelayEndpoint::fromAddress(u"http://127.0.0.1:9"_s), u"t"_s, u"d"_s});
        Composer composer(Workspace::Tab{u"c"_s, controller, u"p"_s, {}, {}}, nullptr, nullptr, preferences.get());
        // A font is set either in pixels or in points, and pixelSize() is -1 in the second case.
        // Points are then converted at 96 dots per inch: 11.25 / 0.75 = 15.
        QCOMPARE(composer.field()->font().pixelSize() > 0 ? double(composer.field()->font().pixelSize())
                                                          : composer.field()->font().pointSizeF() / 0.75,
                 size);
        // Without a store there is no catalogue, so the neutral label is shown.
        QCOMPARE(composer.modelSummary(), u"модель"_s);
    }

    void sendButtonInk_data()
    {
        QTest::addColumn<QString>("accent");
        QTest::addColumn<bool>("dark");
        QTest::newRow("white accent") << u"#FFFFFF"_s << true;
        QTest::newRow("dark accent") << u"#1A237E"_s << false;
    }
    void sendButtonInk()
    {
        QFETCH(QString, accent);
        QFETCH(bool, dark);
        Fixture f;
        // The accent changes after the composer is already on screen, so the button has to read it
        // when painting and not keep the one it was built with.
        f.preferences->setString(u"zuvex.accent"_s, accent);
        // With an empty field the button is drawn at an opacity of 0.35, which would blend the
        // accent with the background and spoil the exact colour comparison.
        f.type(u"x"_s);
        QImage image = f.sendButton()->grab().toImage();
        // Just below the middle, where the pixel belongs to the arrow and not to the fill.
        const QColor centre = image.pixelColor(image.width() / 2, image.height() / 2 + 1);
        // In the middle of the top edge, three pixels down: the fill without the arrow, so its
        // colour must be the accent exactly.
        const QColor corner = image.pixelColor(image.width() / 2, 3);
        QCOMPARE(corner.name(), QColor(accent).name());
        // The arrow is dark ink on a light accent and white on a dark one.
        QVERIFY2(dark ? centre.lightness() < 128 : centre.lightness() > 200, qPrintable(centre.name()));
    }

    // ---- shots

    // However narrow the chat, the control row's controls stand side by side inside the box: the
    // two menu labels give way, cut with "…", and nothing overlaps.
    void controlRowFits_data()
    {
        QTest::addColumn<int>("width");
        // Narrower than a chat gets: the labels have to give way.
        QTest::newRow("narrower than any chat") << 400;
        QTest::newRow("narrowest chat") << 480;
        QTest::newRow("900 wide window") << 520;
        QTest::newRow("1280 wide window") << 820;
    }
    void controlRowFits()
    {
        QFETCH(int, width);
        Fixture f;
        // The width has to be set first, as fit() keeps the width it finds and adapts only the
        // height.
        f.composer->resize(width, f.composer->height());
        f.fit();
        auto* model = f.child<QAbstractButton>(u"modelMenuButton"_s);
        auto* mode = f.child<QAbstractButton>(u"modeMenuButton"_s);
        QWidget* box = model->parentWidget();
        QList<QWidget*> row;
        // Collects the row by position: direct, visible children whose vertical centre lies
        // between the top and bottom of the model button. The text field above falls outside that
        // band.
        for (QWidget* w : box->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (w->isVisibleTo(f.composer.get()) && w->geometry().center().y() > model->geometry().top()
                && w->geometry().center().y() < model->geometry().bottom())
                row << w;
        // Keeps the loops below from passing on a row that is nearly empty because the selection
        // by position missed its controls.
        QVERIFY(row.size() >= 9);
        // A minimum width of some child could push the composer wider than asked; the checks would
        // then run at a width other than the row's.
        QCOMPARE(f.composer->width(), width);
        // Each control has to lie inside the box and is held against every other one, itself
        // excepted. The names of the offending pair go into the message.
        for (QWidget* w : row) {
            QVERIFY2(box->rect().contains(w->geometry()), qPrintable(w->objectName()));
            for (QWidget* other : row)
                QVERIFY2(w == other || !w->geometry().intersects(other->geometry()),
                         qPrintable(w->objectName() + u" / "_s + other->objectName()));
        }
        const QFontMetricsF metrics(Theme::font(Theme::captionSize));
        for (const auto& [button, shown] : {std::pair{model, f.composer->shownModelLabel()},
                                            std::pair{mode, f.composer->shownModeLabel()}}) {
            QVERIFY(!shown.isEmpty());
            // The label must leave 24 + 6 of the button's width free: a button 100 wide may show
            // at most 70 of text. An empty label would pass this, hence the check before it.
            QVERIFY2(metrics.horizontalAdvance(shown) <= button->width() - 24 - 6, qPrintable(shown));
            // A cut label must be the beginning of the full text plus "…". chopped(1) takes the
            // ellipsis off before the two are compared.
            if (shown != button->text())
                QVERIFY2(shown.endsWith(u'…') && button->text().startsWith(shown.chopped(1)), qPrintable(shown));
        }
        test::saveShot(f.composer.get(), u"composer-row-"_s + QString::number(width));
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
        const QString suffix = dark ? u"dark"_s : u"light"_s;
        Fixture f(dark);
        f.fit();
        test::saveShot(f.composer.get(), u"composer-empty-"_s + suffix);

        f.console.addFault(HttpFault::route("POST", kFiles).respond(Response::error(507, u"disk_full"_s)).times(1));
        f.composer->attachPaths({writeFile(f.dir, u"ошибка входа.png"_s, "p")});
        // Settling before the next file is attached makes sure that the single refusal is spent on
        // this one, so the chips come out in a known order: failed, uploaded, uploading.
        QVERIFY(f.settled());
        f.composer->attachPaths({writeFile(f.dir, u"очень длинное имя файла со схемой авторизации и паролями.pdf"_s, "p")});
        QVERIFY(f.settled());
        // Far longer than the test runs, so the third file stays on its way in every shot taken
        // from here on.
        f.console.addFault(HttpFault::route("POST", kFiles).delay(100000).times(1));
        f.composer->attachPaths({writeFile(f.dir, u"лог сервера.txt"_s, "x")});
        QCOMPARE(f.composer->tray()->items().size(), 3);
        // Sets the share by hand to get a partly filled bar: 0.42 of 180 is 75.6, shown as 42%.
        // Index 2 is the file still uploading.
        f.composer->tray()->setProgress(0.42, f.composer->tray()->items()[2].id);
        f.type(u"Пароль с пробелом не проходит: посмотри снимок и лог, потом поправь проверку в форме входа."_s);
        f.fit();
        test::saveShot(f.composer.get(), u"composer-attachments-"_s + suffix);
        // The same content at a width of 420; fit() then finds the height that the narrower layout
        // needs.
        f.composer->resize(420, f.composer->height());
        f.fit();
        test::saveShot(f.composer.get(), u"composer-attachments-narrow-"_s + suffix);

        f.composer->resize(720, f.composer->height());
        f.fit();
        QTest::mouseClick(f.child<QAbstractButton>(u"modelMenuButton"_s), Qt::LeftButton);
        QTRY_VERIFY(f.composer->modelMenu()->isVisible());
        test::saveShot(f.composer->modelMenu(), u"composer-model-menu-"_s + suffix);
        f.composer->modelMenu()->close();
        QTest::mouseClick(f.child<QAbstractButton>(u"modeMenuButton"_s), Qt::LeftButton);
        QTRY_VERIFY(f.composer->modeMenu()->isVisible());
        test::saveShot(f.composer->modeMenu(), u"composer-mode-menu-"_s + suffix);
        f.composer->modeMenu()->close();
        // Called directly instead of through the button, since makeTask already covers the ways
        // that lead here.
        f.composer->askForTask();
        QTRY_VERIFY(f.composer->confirmation() && f.composer->confirmation()->isVisible());
        f.composer->confirmation()->setPalette(f.composer->palette()); // the application's palette in the real thing
        test::saveShot(f.composer->confirmation(), u"composer-task-confirmation-"_s + suffix);
    }
};

} // namespace zuvex

// Creates the QApplication that widgets and the clipboard need, then runs the slots. The moc
// output is included after it because the Q_OBJECT class is defined in a source file and not in a
// header.
QTEST_MAIN(zuvex::TestComposer)
#include "tst_composer.moc"
