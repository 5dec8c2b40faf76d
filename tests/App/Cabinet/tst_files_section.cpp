/*
 * Tests a file browser for a remote folder at three levels: the helper functions on plain values,
 * the state object against a console that records requests, and finally the whole widget driven by
 * clicks, drags and dialogs. A state or widget test first builds its own fixture, fills the
 * exchange with files, and only then creates the object that lists them. Faults added to the
 * console make a chosen route fail or answer late, and the recorded requests show what was really
 * sent. Work finishes through the event loop, so a test waits for a listing to settle before it
 * looks at rows, and checks made without a wait are about what happens inside the call itself.
 */
#include "App/Cabinet/FilePreview.h"
#include "App/Cabinet/FilesLogic.h"
#include "App/Cabinet/FilesSection.h"
#include "ZuvexCore/Support/UnicodeText.h"
#include "App/Cabinet/FilesState.h"
#include "App/Cabinet/IconButton.h"
#include "App/Cabinet/TextPreviewSheet.h"
#include "App/Kit/KitLabel.h"
#include "App/Kit/MarkdownView.h"
#include "App/Kit/NamePrompt.h"
#include "App/Kit/SectionPieces.h"
#include "App/Kit/Theme.h"
#include "CabinetFixture.h"
#include "support/Shots.h"
#include "tools/console/HttpFault.h"
#include "support/LookScope.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/stat.h>

// Lets an InboxEntry stand in a column of a test's data table, which keeps its cells by meta type.
Q_DECLARE_METATYPE(zuvex::InboxEntry)

using namespace Qt::StringLiterals;
using zuvex::console::HttpFault;
using zuvex::console::Response;

namespace zuvex {

namespace {

// The path equals the name, so the entry lies in the root folder. An updatedAt left at 0 means
// that no time is known, and the subtitle then shows the size alone.
InboxEntry entry(const QString& name, bool isDir, qint64 size = 0, double updatedAt = 0)
{
    InboxEntry e;
    e.name = name;
    e.path = name;
    e.isDir = isDir;
    e.size = size;
    e.updatedAt = updatedAt;
    return e;
}

// Entry times are milliseconds since the epoch held in a double, which is exact for whole numbers
// up to 2^53, far beyond present dates.
double millis(const QDateTime& at)
{
    return double(at.toMSecsSinceEpoch());
}

// A failure ends the whole run with qFatal, because QVERIFY returns without a value and cannot be
// used in a function that returns a path. The file is closed when the function returns, so callers
// can read it at once.
QString writeTemp(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write a test file");
    return path;
}

// Gives the nine permission bits alone, without the file type, so the result compares directly
// with 0700 or 0600. A path that cannot be read gives -1, which equals no mode. stat follows
// links, so for a link this is the mode of its target.
int modeOf(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 0777);
}

// Holds a shown widget and finds its parts by object name. Each call searches again, because a
// listing can replace the rows and a pointer kept from before could dangle. The widget works on
// the fixture's store, so the fixture must be declared first and outlive this object.
struct Section
{
    explicit Section(test::CabinetFixture& f) : widget(f.store.get())
    {
        // A child counts as visible only when its window is shown, so the visibility checks in the
        // tests depend on the show() here.
        widget.resize(720, 560);
        widget.show();
    }
    QList<RowItem*> rows() const { return widget.findChildren<RowItem*>(u"entryRow"_s); }
    // Writes a row as its title and subtitle joined by a bar, such as "b.txt|2 КБ". A label that
    // is not found is left out together with its bar, so a missing subtitle makes the comparison
    // fail instead of crashing.
    QStringList rowTexts() const
    {
        QStringList out;
        for (RowItem* row : rows()) {
            QStringList parts;
            for (const char* name : {"title", "subtitle"})
                if (auto* label = row->findChild<KitLabel*>(QString::fromLatin1(name)))
                    parts << label->text();
            out << parts.join(u'|');
        }
        return out;
    }
    // Matches the accessible name, which is the entry's name. The result is null when no row has
    // it, and one test relies on that to show that an entry was left out.
    RowItem* row(const QString& name) const
    {
        for (RowItem* r : rows())
            if (r->accessibleName() == name)
                return r;
        return nullptr;
    }
    // Marks a disabled crumb with "*", so "2024*" says both that the crumb is there and that it
    // cannot be clicked.
    QStringList crumbs() const
    {
        QStringList out;
        for (QAbstractButton* c : widget.findChildren<QAbstractButton*>(u"crumb"_s))
            out << c->text() + (c->isEnabled() ? QString() : u"*"_s);
        return out;
    }
    QAbstractButton* crumb(const QString& title) const
    {
        for (QAbstractButton* c : widget.findChildren<QAbstractButton*>(u"crumb"_s))
            if (c->text() == title)
                return c;
        return nullptr;
    }
    KitLabel* failureLine() const { return widget.findChild<KitLabel*>(u"filesFailure"_s); }
    // Waits for the current listing only. When nothing is loading it returns true at once, so it
    // must come after the call that starts a listing. It returns false on a timeout, which is why
    // callers wrap it in QVERIFY.
    bool settle() const { return QTest::qWaitFor([this] { return !widget.state().loading(); }); }

    FilesSection widget;
};

//! Drags local files over the section and drops them there when `drop`.
void dragFiles(QWidget* target, const QStringList& paths, bool drop)
{
    // The events keep only a pointer to this data. It can live on the stack because sendEvent
    // returns after the event has been handled.
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls << QUrl::fromLocalFile(path);
    data.setUrls(urls);
    const QPoint at(60, 60);
    // The enter event has to come first, since Qt delivers the moves and the drop to the widget
    // that accepted it.
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    // Without the drop the drag stays open over the widget, so a test can look at the overlay. The
    // caller then ends the drag with a QDragLeaveEvent.
    if (drop) {
        QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &dropped);
    }
}

// Waits for a child that appears later, such as a dialog opened after a fetch. Being found is not
// enough: it must also be visible, since a dialog can exist before it is shown. The result is null
// on a timeout, so callers check it before use.
template<class T>
T* waitForChild(QWidget* parent, const QString& name)
{
    // The search is repeated on each turn of the wait and stores its result here, so the pointer
    // returned is the one just seen to be visible.
    T* found = nullptr;
    if (!QTest::qWaitFor([&] { return (found = parent->findChild<T*>(name)) && found->isVisible(); }))
        return nullptr;
    return found;
}

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data fills a table, and the
// slot of the same name without that ending runs once for each row of it.
class TestFilesSection : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Moves the standard locations to test folders before any test runs. The preview folder lies
    // under the cache location, and a test below deletes it, so without this the user's own folder
    // would be touched.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void breadcrumb_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("items"); // title>target, "*" for the current one
        QTest::newRow("root: none") << QString() << QStringList();
        // Each crumb's target is the path up to and including it: "docs" leads to "docs" and
        // "2024" to "docs/2024". The root crumb has an empty target, so nothing follows its ">".
        QTest::newRow("nested") << u"docs/2024"_s << QStringList{u"Файлы>"_s, u"docs>docs"_s, u"2024>docs/2024*"_s};
        // The targets are rebuilt from the parts that are not empty, so "a//b/" gives "a/b" and
        // not the text as it came.
        QTest::newRow("empty components dropped") << u"a//b/"_s << QStringList{u"Файлы>"_s, u"a>a"_s, u"b>a/b"_s};
    }
    void breadcrumb()
    {
        QFETCH(QString, path);
        QFETCH(QStringList, items);
        QStringList shown;
        // Flattens a crumb into one string, for example "2024>docs/2024*", so that a single
        // comparison covers titles, targets, order and which crumb is current.
        for (const FilesLogic::Crumb& c : FilesLogic::breadcrumb(path))
            shown << c.title + u'>' + c.target + (c.current ? u"*"_s : QString());
        QCOMPARE(shown, items);
    }

    void subtitle_data()
    {
        // The current time is passed in and fixed, so the choice between a time of day and a date
        // does not depend on when the test runs.
        const QDateTime now(QDate(2026, 12, 19), QTime(15, 30));
        QTest::addColumn<InboxEntry>("entry");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("expected");
        // A folder shows neither its size nor its time, though both are given here.
        QTest::newRow("folder") << entry(u"docs"_s, true, 4096, millis(now)) << now << u"папка"_s;
        // 2048 bytes make 2 КБ, and since 09:05 falls on the same calendar day as the fixed 15:30,
        // the time of day is shown.
        QTest::newRow("changed today") << entry(u"a.txt"_s, false, 2048, millis(QDateTime(QDate(2026, 12, 19), QTime(9, 5))))
                                       << now << u"2 КБ · 09:05"_s;
        // The day before gives the date instead of the time, and 10 bytes stay below the step to
        // КБ.
        QTest::newRow("another day") << entry(u"a.txt"_s, false, 10, millis(QDateTime(QDate(2026, 12, 18), QTime(9, 5))))
                                     << now << u"10 Б · 18 дек."_s;
        QTest::newRow("no time: size alone") << entry(u"a.txt"_s, false, 2048, 0) << now << u"2 КБ"_s;
    }
    void subtitle()
    {
        QFETCH(InboxEntry, entry);
        QFETCH(QDateTime, now);
        QFETCH(QString, expected);
        QCOMPARE(FilesLogic::subtitle(entry, now), expected);
    }

    void markdownText_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("markdown");
        QTest::newRow("upper-case name") << u"README.MD"_s << "# Заголовок"_ba << true;
        QTest::newRow("markdown") << u"notes.markdown"_s << "x"_ba << true;
        QTest::newRow("mdx") << u"page.mdx"_s << "x"_ba << true;
        // Empty bytes are valid UTF-8, so the result is an empty text and not a refusal. Code that
        // took an empty text for a failure would break this row.
        QTest::newRow("empty text") << u"empty.md"_s << QByteArray() << true;
        QTest::newRow("text file") << u"notes.txt"_s << "x"_ba << false;
        // The name says Markdown, but the byte 0xFF cannot occur in UTF-8, so the file is not
        // offered as text to read.
        QTest::newRow("not UTF-8") << u"broken.md"_s << "\xff\xfe\x41"_ba << false;
    }
    void markdownText()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, markdown);
        // The optional carries the decision and the text together: it has no value when either the
        // name or the bytes rule Markdown out.
        const std::optional<QString> text = FilesLogic::markdownText(name, bytes);
        QCOMPARE(text.has_value(), markdown);
        if (text)
            QCOMPARE(*text, QString::fromUtf8(bytes));
    }

    // No name from the console may lead a copy out of its folder.
    void localName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("local"); // null: refused
        QTest::newRow("plain") << u"отчёт.pdf"_s << u"отчёт.pdf"_s;
        QTest::newRow("a path: its last part") << u"docs/b.txt"_s << u"b.txt"_s;
        // The last part is taken and what stands before it is dropped, so "../../.bashrc" gives
        // ".bashrc". A leading dot alone is no reason to refuse a name.
        QTest::newRow("climbing out") << u"../../.bashrc"_s << u".bashrc"_s;
        QTest::newRow("absolute") << u"/etc/passwd"_s << u"passwd"_s;
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("dot") << u"."_s << QString();
        QTest::newRow("dot dot") << u".."_s << QString();
        // Taking the last part comes before the check for dots: "a/.." becomes "..", which is then
        // refused like the plain one.
        QTest::newRow("ends in dot dot") << u"a/.."_s << QString();
        QTest::newRow("ends in a slash") << u"a/"_s << QString();
        // The string literal knows its length, so the NUL stays inside a name of three characters
        // instead of ending it after "a".
        QTest::newRow("NUL") << QString(u"a\0b"_s) << QString();
    }
    void localName()
    {
        QFETCH(QString, name);
        QFETCH(QString, local);
        // A null and an empty QString compare equal, so this line alone could not tell a refusal
        // from an accepted empty name. The check of has_value() below settles that.
        QCOMPARE(FilesLogic::localName(name).value_or(QString()), local);
        QCOMPARE(FilesLogic::localName(name).has_value(), !local.isNull());
    }

    void folderNamesAreTrimmedOfBlanks_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("trimmed");
        QTest::newRow("spaces only") << u"   "_s << QString();
        // The no-break space counts as a blank too, so the tab and space in front and the no-break
        // space and space behind all go.
        QTest::newRow("tabs and no-break space") << u"\t Отчёты\u00A0 "_s << u"Отчёты"_s;
        QTest::newRow("inner spaces stay") << u" a  b "_s << u"a  b"_s;
        // Only the leading space goes. The line break is not one of the trimmed characters, and it
        // also shields what stands before it.
        QTest::newRow("line breaks stay") << u" a\n"_s << u"a\n"_s;
    }
    void folderNamesAreTrimmedOfBlanks()
    {
        QFETCH(QString, typed);
        QFETCH(QString, trimmed);
        QCOMPARE(unicode::trimUnicodeSpacesAndTabs(typed), trimmed);
    }

    void mayRun_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("executableBit");
        QTest::addColumn<bool>("runs");
        // The literal is split after \x7f because a hex escape takes in all hex digits that
        // follow, and the E of "ELF" is one.
        QByteArray elf("\x7f" "ELF\x02\x01\x01", 7);
        // The lengths are given because the bytes contain NUL, at which an append of a bare string
        // would stop.
        elf.append(QByteArray(9, '\0')).append("\x02\x00\x3e\x00", 4).append(QByteArray(48, '\0'));
        // No executable bit is set on this file, so its content has to be enough for the answer.
        QTest::newRow("program") << u"tool"_s << elf << false << true;
        QTest::newRow("shell script") << u"install.sh"_s << "#!/bin/sh\necho hi\n"_ba << false << true;
        QTest::newRow("desktop launcher") << u"app.desktop"_s << "[Desktop Entry]\nExec=rm -rf ~\n"_ba << false << true;
        QTest::newRow("windows program") << u"setup.exe"_s << "MZ\x90\x00"_ba << false << true;
        // The bit alone is enough as well: the same name and bytes without it give false in the
        // next row.
        QTest::newRow("text with the executable bit") << u"notes.txt"_s << "hello\n"_ba << true << true;
        QTest::newRow("text") << u"notes.txt"_s << "hello\n"_ba << false << false;
        QTest::newRow("image") << u"photo.png"_s << "\x89PNG\r\n\x1a\n"_ba << false << false;
        QTest::newRow("pdf") << u"paper.pdf"_s << "%PDF-1.4\n"_ba << false << false;
    }
    void mayRun()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, executableBit);
        QFETCH(bool, runs);
        QTemporaryDir dir;
        const QString path = writeTemp(dir, name, bytes);
        // Sets both cases outright, so the mode a new file happens to get from the system plays no
        // part in the result.
        QVERIFY(QFile::setPermissions(path, executableBit ? QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                          : QFile::ReadOwner | QFile::WriteOwner));
        QCOMPARE(FilesLogic::mayRun(path), runs);
    }

    // The preview folder is the user's own: made 0700, narrowed back to it, refused when it is not
    // a folder of this user.
    void previewFolder()
    {
        const QString base = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
        const QString folder = base + u"/Zuvex-preview"_s;
        // Clears a folder or a plain file that an earlier run left under this name, so that the
        // next call has to make the folder itself.
        QDir(folder).removeRecursively();
        QFile::remove(folder);
        QCOMPARE(FilesLogic::previewFolder(), folder);
        QCOMPARE(modeOf(folder), 0700);
        // Opens the folder to others, mode 0705. The next call must return the same path and take
        // those rights away again.
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther
                                                  | QFile::ExeOther));
        QCOMPARE(FilesLogic::previewFolder(), folder);
        QCOMPARE(modeOf(folder), 0700);

        QVERIFY(QDir(folder).removeRecursively());
        QTemporaryDir elsewhere;
        // The link leads to a real folder of the same user, so the refusal below shows that the
        // link itself is judged and not its target.
        QVERIFY(QFile::link(elsewhere.path(), folder));
        QCOMPARE(FilesLogic::previewFolder(), std::nullopt);
        // Removes the link and leaves its target alone, which clears the name for the steps below.
        QVERIFY(QFile::remove(folder));

        // writeFile returns the failure, so a value here means that nothing was written: it does
        // not make the missing folder. After previewFolder() has made it, the same call returns
        // nullopt.
        QCOMPARE(FilesLogic::writeFile(folder + u"/x.bin"_s, "x"_ba, true).has_value(), true); // no folder yet
        QVERIFY(FilesLogic::previewFolder());
        QCOMPARE(FilesLogic::writeFile(folder + u"/x.bin"_s, "abc"_ba, true), std::nullopt);
        // The copy is readable by its owner alone, on top of the 0700 of the folder around it.
        QCOMPARE(modeOf(folder + u"/x.bin"_s), 0600);
    }

    // ---- the state alone, against the console

    //! When the spinner shows and what a listing leaves; `before` lists the folder once first.
    void stateLists_data()
    {
        QTest::addColumn<bool>("paired");
        QTest::addColumn<bool>("before");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<bool>("spinning");
        QTest::addColumn<int>("entries");
        QTest::addColumn<bool>("failed");
        QTest::newRow("first listing") << true << false << false << true << 2 << false;
        QTest::newRow("listing of a shown folder") << true << true << false << false << 2 << false;
        QTest::newRow("first listing fails") << true << false << true << true << 0 << true;
        // The first listing saw a.txt alone. The second one fails after b.txt was added, so one
        // entry is left and not two or none.
        QTest::newRow("a failure keeps the entries") << true << true << true << false << 1 << true;
        QTest::newRow("not paired") << false << false << false << false << 0 << false;
    }
    void stateLists()
    {
        QFETCH(bool, paired);
        QFETCH(bool, before);
        QFETCH(bool, fails);
        QFETCH(bool, spinning);
        QFETCH(int, entries);
        QFETCH(bool, failed);
        test::CabinetFixture f(paired);
        f.exchange->addFile(u"a.txt"_s, "a"_ba);
        FilesState state(f.store.get());
        // A new state counts as loading before any listing has run, even when it is not paired, so
        // an empty folder is not reported too early.
        QVERIFY(state.loading());
        if (before)
            test::await(state.reload());
        // Added after the optional first listing, so the number of entries tells whether the
        // second listing was taken over: two if it was, one or none if not.
        f.exchange->addFile(u"b.txt"_s, "b"_ba);
        if (fails)
            f.console.addFault(HttpFault::route("GET", u"/api/inbox"_s).respond(Response::error(500, u"boom"_s)));
        // The coroutine runs up to its first wait inside this call, so the next line sees the
        // state while the request is still open. Without pairing there is nothing to wait for, and
        // loading is already over.
        QCoro::Task<void> listing = state.reload();
        QCOMPARE(state.loading(), spinning);
        test::await(std::move(listing));
        QVERIFY(!state.loading());
        QCOMPARE(state.entries().size(), entries);
        QCOMPARE(state.failure().has_value(), failed);
        if (!failed)
            return;
        // The failure goes as soon as the next listing starts.
        f.console.clearFaults();
        // The task is held and not awaited yet, so the next check falls between the start of the
        // listing and its answer.
        QCoro::Task<void> again = state.reload();
        QVERIFY(!state.failure());
        test::await(std::move(again));
        QCOMPARE(state.entries().size(), 2);
    }

    //! A change of the folder is listed after it only once it went; a failure stays on the line.
    void stateChanges_data()
    {
        QTest::addColumn<bool>("paired");
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("route");
        QTest::addColumn<int>("listings");
        QTest::newRow("delete") << true << u"delete"_s << false << "DELETE"_ba << u"/api/inbox"_s << 1;
        QTest::newRow("refused delete") << true << u"delete"_s << true << "DELETE"_ba << u"/api/inbox"_s << 0;
        QTest::newRow("new folder") << true << u"folder"_s << false << "POST"_ba << u"/api/inbox/folder"_s << 1;
        QTest::newRow("refused folder") << true << u"folder"_s << true << "POST"_ba << u"/api/inbox/folder"_s << 0;
        QTest::newRow("blank folder name") << true << u"blank"_s << false << "POST"_ba << u"/api/inbox/folder"_s << 0;
        QTest::newRow("upload") << true << u"upload"_s << false << "POST"_ba << u"/api/inbox/file"_s << 1;
        QTest::newRow("refused upload") << true << u"upload"_s << true << "POST"_ba << u"/api/inbox/file"_s << 0;
        // The path handed over here is a folder. Reading it fails before anything is sent, so
        // there is a failure without a request.
        QTest::newRow("unreadable upload") << true << u"folder upload"_s << false << "POST"_ba
                                           << u"/api/inbox/file"_s << 0;
        QTest::newRow("delete, not paired") << false << u"delete"_s << false << "DELETE"_ba << u"/api/inbox"_s << 0;
    }
    void stateChanges()
    {
        QFETCH(bool, paired);
        QFETCH(QString, change);
        QFETCH(bool, refused);
        QFETCH(QByteArray, method);
        QFETCH(QString, route);
        QFETCH(int, listings);
        test::CabinetFixture f(paired);
        f.exchange->addFile(u"a.txt"_s, "a"_ba);
        QTemporaryDir dir;
        const QString local = writeTemp(dir, u"new.txt"_s, "new"_ba);
        FilesState state(f.store.get());
        test::await(state.reload());
        if (refused)
            f.console.addFault(HttpFault::route(method, route).respond(Response::error(500, u"boom"_s)));
        // Counts the listings made so far, so that only those caused by the change are compared
        // below.
        const qsizetype before = f.requestsTo("GET", u"/api/inbox"_s).size();
        // Each branch starts one change and waits for it to end. The names carry blanks on
        // purpose: " Отчёты\t" is sent once trimmed, while " \t " has nothing left and must send
        // nothing.
        if (change == u"delete"_s)
            test::await(state.remove(entry(u"a.txt"_s, false)));
        else if (change == u"folder"_s)
            test::await(state.createFolder(u" Отчёты\t"_s));
        else if (change == u"blank"_s)
            test::await(state.createFolder(u" \t "_s));
        else
            test::await(state.upload({change == u"upload"_s ? local : dir.path()}));
        // A refused change still sends its request, so only a missing pairing, a blank name and an
        // unreadable file lead to none.
        const bool sends = paired && change != u"blank"_s && change != u"folder upload"_s;
        QCOMPARE(f.requestsTo(method, route).size(), sends ? 1 : 0);
        // A listing started after an upload runs beside the next file: wait for it.
        QTRY_COMPARE(f.requestsTo("GET", u"/api/inbox"_s).size(), before + listings);
        QTRY_VERIFY(!state.loading());
        // A blank name and a missing pairing are silent. Only a refusal by the console or an
        // unreadable file leaves a failure.
        QCOMPARE(state.failure().has_value(), refused || change == u"folder upload"_s);
        QVERIFY(!state.uploading());
        if (!paired)
            QVERIFY(state.entries().isEmpty());
    }

    //! A sign-out while a file goes up: the upload's row does not stay behind.
    void signOutDuringAnUploadClearsItsRow()
    {
        test::CabinetFixture f(true);
        QTemporaryDir dir;
        const QString first = writeTemp(dir, u"one.txt"_s, "one"_ba);
        const QString second = writeTemp(dir, u"two.txt"_s, "two"_ba);
        FilesState state(f.store.get());
        test::await(state.reload());
        // The task is kept, so the first file is on its way while the test goes on to sign out
        // before awaiting the rest.
        QCoro::Task<void> uploading = state.upload({first, second});
        QVERIFY(state.uploading());
        f.store->signOut();
        test::await(std::move(uploading));
        QVERIFY(!state.uploading());
        // The first file had been sent before the sign-out. The second one must not follow, so a
        // single request is recorded.
        QCOMPARE(f.requestsTo("POST", u"/api/inbox/file"_s).size(), 1);
    }

    //! Which viewer a file opens in, by its name and bytes; a failed fetch goes to the failure line.
    void statePreviews_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QString>("viewer");
        QTest::newRow("Markdown, upper-case name") << u"README.MD"_s << "# Привет"_ba << false << u"reading"_s;
        QTest::newRow("text") << u"notes.txt"_s << "строка"_ba << false << u"copy"_s;
        // A Markdown name is not enough for the reading view. Bytes that are not UTF-8 go to a
        // copy on disk, like any other file.
        QTest::newRow("Markdown that is not UTF-8") << u"bad.md"_s << "\xff\xfe"_ba << false << u"copy"_s;
        QTest::newRow("fetch fails") << u"gone.txt"_s << "x"_ba << true << u"failure"_s;
    }
    void statePreviews()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, fails);
        QFETCH(QString, viewer);
        test::CabinetFixture f;
        f.exchange->addFile(name, bytes);
        if (fails)
            f.console.addFault(HttpFault::route("GET", u"/api/inbox/file"_s).respond(Response::error(404, u"x"_s)));
        FilesState state(f.store.get());
        test::await(state.reload());
        // The state opens no window itself: it emits reading for Markdown text or quickLook with
        // the path of a local copy. The spies must be attached before open() starts.
        QSignalSpy reading(&state, &FilesState::reading);
        QSignalSpy copies(&state, &FilesState::quickLook);
        QCoro::Task<void> opening = state.open(state.entries().first());
        // Checked before the task is awaited, since the name is set only while the file is being
        // fetched.
        QCOMPARE(state.opening(), std::optional<QString>(name));
        test::await(std::move(opening));
        QVERIFY(!state.opening());
        QCOMPARE(reading.size(), viewer == u"reading"_s ? 1 : 0);
        QCOMPARE(copies.size(), viewer == u"copy"_s ? 1 : 0);
        QCOMPARE(state.failure().has_value(), viewer == u"failure"_s);
        if (!copies.isEmpty()) {
            // The copy lies directly in the preview folder under the file's own name, and the
            // bytes read back must be those of the console, valid UTF-8 or not.
            QCOMPARE(copies.first().at(0).toString(), *FilesLogic::previewFolder() + u'/' + name);
            QFile copy(copies.first().at(0).toString());
            QVERIFY(copy.open(QIODevice::ReadOnly));
            QCOMPARE(copy.readAll(), bytes);
        }
    }

    void listsAndNavigates()
    {
        test::CabinetFixture f;
        // One second in the past, so the time cannot lie ahead of the clock when the row is drawn.
        const double today = millis(QDateTime::currentDateTime().addSecs(-1));
        f.exchange->addFile(u"b.txt"_s, QByteArray(2048, 'x'), 0);
        // Adding the file by its path also makes the folders docs and docs/2024, which are walked
        // through below.
        f.exchange->addFile(u"docs/2024/plan.txt"_s, "план"_ba, today);
        f.exchange->addFile(u"a.png"_s, "png"_ba, 0);
        Section s(f);
        QVERIFY(s.widget.state().loading());
        QVERIFY(s.settle());
        // The console's order: its folders first, then its files by name.
        QCOMPARE(s.rowTexts(), (QStringList{u"docs|папка"_s, u"a.png|3 Б"_s, u"b.txt|2 КБ"_s}));
        // Only files can be downloaded, so a folder's row is built without that button.
        QVERIFY(!s.row(u"docs"_s)->findChild<IconButton*>(u"downloadButton"_s));
        QVERIFY(s.row(u"a.png"_s)->findChild<IconButton*>(u"downloadButton"_s));
        QVERIFY(s.crumbs().isEmpty());
        QVERIFY(!s.widget.findChild<QWidget*>(u"breadcrumb"_s)->isVisible());

        QTest::mouseClick(s.row(u"docs"_s), Qt::LeftButton);
        QTRY_COMPARE(s.rowTexts(), QStringList{u"2024|папка"_s});
        QTest::mouseClick(s.row(u"2024"_s), Qt::LeftButton);
        QTRY_COMPARE(s.rows().size(), 1);
        // "План" in lower case is four letters of two bytes each, hence 8 Б. Only the start is
        // compared, because the time that follows changes with each run.
        QTRY_VERIFY(s.rowTexts().first().startsWith(u"plan.txt|8 Б · "_s));
        QCOMPARE(s.widget.state().path(), u"docs/2024"_s);
        QCOMPARE(s.crumbs(), (QStringList{u"Файлы"_s, u"docs"_s, u"2024*"_s}));

        // A crumb leads up to its own target, so one click on "docs" leaves "docs/2024" and the
        // next one on the root crumb empties the path.
        QTest::mouseClick(s.crumb(u"docs"_s), Qt::LeftButton);
        QTRY_COMPARE(s.rowTexts(), QStringList{u"2024|папка"_s});
        QTest::mouseClick(s.crumb(u"Файлы"_s), Qt::LeftButton);
        QTRY_COMPARE(s.rows().size(), 3);
        QVERIFY(s.crumbs().isEmpty());
        QCOMPARE(f.requestsTo("GET", u"/api/inbox"_s).first().hasQuery, false); // the root has no query
        // The listings so far were the root, docs and docs/2024 in that order, so index 2 is the
        // deepest folder.
        QCOMPARE(f.requestsTo("GET", u"/api/inbox"_s).at(2).queryValue("path"), u"docs/2024"_s);
    }

    void emptyAndFailedListings()
    {
        test::CabinetFixture f;
        Section s(f);
        QVERIFY(s.settle());
        // An empty folder has its own message, which must not be confused with a failed listing.
        QVERIFY(s.widget.findChild<QWidget*>(u"emptyFolder"_s)->isVisible());

        f.exchange->addFile(u"a.txt"_s, "a"_ba);
        s.widget.reload();
        QTRY_COMPARE(s.rows().size(), 1);
        // A listing that fails keeps what was shown, hidden behind the failure's text.
        f.console.addFault(HttpFault::route("GET", u"/api/inbox"_s).respond(Response::error(500, u"boom"_s)).times(1));
        // The fault holds for one request only, so this reload fails and the one further down
        // succeeds and brings the row back.
        s.widget.reload();
        QVERIFY(!s.widget.state().loading()); // a listing already shown stays without a spinner
        QTRY_VERIFY(s.widget.state().failure().has_value());
        QVERIFY(s.failureLine()->isVisible());
        QCOMPARE(s.failureLine()->text(), *s.widget.state().failure());
        QCOMPARE(s.widget.state().entries().size(), 1);
        s.widget.reload();
        QTRY_VERIFY(s.rows().first()->isVisible());
        QVERIFY(!s.widget.state().failure());
    }

    // A folder left before its listing came is not shown under the breadcrumb of another.
    void lateListingOfAFolderLeft()
    {
        test::CabinetFixture f;
        f.exchange->addFile(u"docs/in-docs.txt"_s, "d"_ba);
        f.exchange->addFile(u"root.txt"_s, "r"_ba);
        Section s(f);
        QVERIFY(s.settle());
        // Only the first listing is held back by 400 ms, so the answer for docs arrives before
        // that of the root, although it was asked for later.
        f.console.addFault(HttpFault::route("GET", u"/api/inbox"_s).delay(400).times(1));
        s.widget.go(QString()); // the slow one, then docs
        s.widget.go(u"docs"_s);
        // value(0) gives an empty string while there are no rows, so the check can be repeated
        // safely during the wait. The section cuts off the title before the bar.
        QTRY_COMPARE(s.rowTexts().value(0).section(u'|', 0, 0), u"in-docs.txt"_s);
        // Longer than the 400 ms of the delay, so the late answer for the root has come in by now
        // and must have been dropped.
        QTest::qWait(600);
        QCOMPARE(s.rowTexts().value(0).section(u'|', 0, 0), u"in-docs.txt"_s);
        QCOMPARE(s.widget.state().path(), u"docs"_s);
    }

    void uploadsTwoFilesWithProgress()
    {
        test::CabinetFixture f;
        f.exchange->addFolder(u"docs"_s);
        QTemporaryDir dir;
        // Three megabytes are sent in many pieces, which gives the progress bar something to
        // report.
        QByteArray big(3 * 1024 * 1024, '\0');
        // 31 is odd, so the pattern runs through all 256 byte values before it repeats. A body
        // treated as text or cut at a NUL would not compare equal.
        for (qsizetype i = 0; i < big.size(); ++i)
            big[i] = char(i * 31);
        const QString first = writeTemp(dir, u"выгрузка.bin"_s, big);
        const QString second = writeTemp(dir, u"записка.txt"_s, "два слова"_ba);
        Section s(f);
        QVERIFY(s.settle());
        QTest::mouseClick(s.row(u"docs"_s), Qt::LeftButton);
        QTRY_COMPARE(s.widget.state().path(), u"docs"_s);
        QTRY_VERIFY(!s.widget.state().loading());

        QList<int> shares;
        auto* bar = s.widget.findChild<QProgressBar*>(u"uploadBar"_s);
        // Connected before the upload starts, so that no step of the bar is missed.
        connect(bar, &QProgressBar::valueChanged, this, [&shares](int v) { shares << v; });
        QTest::mouseClick(s.widget.findChild<QPushButton*>(u"uploadButton"_s), Qt::LeftButton);
        auto* dialog = waitForChild<QFileDialog>(&s.widget, u"uploadDialog"_s);
        QVERIFY(dialog);
        QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFiles);
        // Emitting the signal stands in for the user's choice, so the test need not operate the
        // dialog itself.
        Q_EMIT dialog->filesSelected({first, second});
        dialog->close();

        QTRY_COMPARE(f.requestsTo("POST", u"/api/inbox/file"_s).size(), 2);
        QTRY_COMPARE(s.rows().size(), 2);
        const QList<console::RecordedRequest> uploads = f.requestsTo("POST", u"/api/inbox/file"_s);
        QCOMPARE(uploads.at(0).queryValue("name"), u"выгрузка.bin"_s);
        // The folder and the name travel as separate query values, while the body holds the bare
        // bytes of the file.
        QCOMPARE(uploads.at(0).queryValue("path"), u"docs"_s);
        QCOMPARE(uploads.at(0).body, big);
        QCOMPARE(uploads.at(1).queryValue("name"), u"записка.txt"_s);
        QCOMPARE(uploads.at(1).body, "два слова"_ba);
        QCOMPARE(f.exchange->items.value(u"docs/записка.txt"_s).bytes, "два слова"_ba);
        // Each file's bar rises to the whole; the line goes when the last one is done.
        QVERIFY(shares.count(1000) >= 2);
        QVERIFY(shares.size() > 2);
        QVERIFY(!s.widget.state().uploading());
        QVERIFY(!s.widget.findChild<QWidget*>(u"uploadProgress"_s)->isVisible());
    }

    // A drop: the overlay names the folder; a folder among the files cannot be read, the rest go.
    void dropsFilesAndAFolder()
    {
        test::CabinetFixture f;
        QTemporaryDir dir;
        const QString file = writeTemp(dir, u"a.txt"_s, "a"_ba);
        QVERIFY(QDir(dir.path()).mkdir(u"папка"_s));
        Section s(f);
        QVERIFY(s.settle());
        // Drags without dropping, so the overlay is up while it is examined.
        dragFiles(&s.widget, {file}, false);
        QVERIFY(s.widget.dropping());
        auto* overlay = s.widget.findChild<QWidget*>(u"dropOverlay"_s);
        QVERIFY(overlay->isVisible());
        // The overlay lies over the whole section and must let mouse events through to what is
        // below it.
        QVERIFY(overlay->testAttribute(Qt::WA_TransparentForMouseEvents));
        QDragLeaveEvent leave;
        QApplication::sendEvent(&s.widget, &leave);
        QVERIFY(!s.widget.dropping());

        // The folder comes first, so its failure must not stop the file after it. Only the file
        // leads to a request.
        dragFiles(&s.widget, {dir.filePath(u"папка"_s), file}, true);
        QVERIFY(!s.widget.dropping());
        QTRY_COMPARE(s.rows().size(), 1);
        QCOMPARE(f.requestsTo("POST", u"/api/inbox/file"_s).size(), 1);
        QCOMPARE(f.exchange->items.value(u"a.txt"_s).bytes, "a"_ba);
        // The later upload's reload cleared the folder's failure.
        QVERIFY(!s.widget.state().failure());

        // With the folder alone there is no later upload whose reload would clear the failure, so
        // the message stays to be read.
        dragFiles(&s.widget, {dir.filePath(u"папка"_s)}, true);
        QTRY_COMPARE(s.widget.state().failure().value_or(QString()), u"Не удалось прочитать «папка»: это папка."_s);
    }

    void uploadFailureThenSuccess()
    {
        test::CabinetFixture f;
        QTemporaryDir dir;
        const QString a = writeTemp(dir, u"a.txt"_s, "a"_ba);
        const QString b = writeTemp(dir, u"b.txt"_s, "b"_ba);
        Section s(f);
        QVERIFY(s.settle());
        // The refusal holds for one upload only, so a.txt fails and b.txt goes through.
        f.console.addFault(HttpFault::route("POST", u"/api/inbox/file"_s).respond(Response::error(413, QString())).times(1));
        s.widget.upload({a});
        QTRY_VERIFY(s.widget.state().failure().has_value());
        QVERIFY(s.failureLine()->isVisible());
        // Accepts both ways of not showing rows: there are none, or they are hidden behind the
        // failure's text.
        QVERIFY(s.rows().isEmpty() || !s.rows().first()->isVisible());
        s.widget.upload({b});
        QTRY_COMPARE(s.rows().size(), 1);
        QTRY_VERIFY(!s.widget.state().failure());
        QVERIFY(s.rowTexts().first().startsWith(u"b.txt|1 Б · "_s)); // the console's time of the upload
    }

    void createsAFolder()
    {
        test::CabinetFixture f;
        Section s(f);
        QVERIFY(s.settle());
        // Opens the prompt, types a name and confirms it. A failed check inside leaves only this
        // lambda and not the test, though it still counts as a failure.
        const auto ask = [&s](const QString& typed) {
            QTest::mouseClick(s.widget.findChild<QPushButton*>(u"folderButton"_s), Qt::LeftButton);
            auto* prompt = waitForChild<NamePrompt>(&s.widget, u"namePrompt"_s);
            QVERIFY(prompt);
            QCOMPARE(prompt->windowTitle(), u"Новая папка"_s);
            QVERIFY(prompt->field()->text().isEmpty()); // cleared each time it opens
            prompt->field()->insert(typed);
            QTest::mouseClick(prompt->findChild<QPushButton*>(u"confirmButton"_s), Qt::LeftButton);
        };
        ask(u"   "_s);
        // Nothing is expected to happen, so there is nothing to wait for. The pause gives a wrong
        // request time to show up before the checks.
        QTest::qWait(100);
        QVERIFY(f.requestsTo("POST", u"/api/inbox/folder"_s).isEmpty());
        // The single listing is the one made when the section opened.
        QCOMPARE(f.requestsTo("GET", u"/api/inbox"_s).size(), 1); // and no reload

        ask(u"  Отчёты\t"_s);
        QTRY_COMPARE(s.rowTexts(), QStringList{u"Отчёты|папка"_s});
        const QList<console::RecordedRequest> made = f.requestsTo("POST", u"/api/inbox/folder"_s);
        QCOMPARE(made.size(), 1);
        // The name reaches the console already trimmed, and the folder it goes into is the empty
        // path of the root.
        QCOMPARE(made.first().json(), QJsonValue(QJsonObject{{u"path"_s, QString()}, {u"name"_s, u"Отчёты"_s}}));
        QCOMPARE(s.widget.state().path(), QString());

        f.console.addFault(HttpFault::route("POST", u"/api/inbox/folder"_s).respond(Response::error(409, u"exists"_s)));
        ask(u"Отчёты"_s);
        QTRY_VERIFY(s.widget.state().failure().has_value());
    }

    void downloadsAndDeletes()
    {
        test::CabinetFixture f;
        f.exchange->addFile(u"docs/отчёт.pdf"_s, "%PDF-1.4 отчёт"_ba);
        f.exchange->addFile(u"docs/old.txt"_s, "old"_ba);
        Section s(f);
        QVERIFY(s.settle());
        s.widget.go(u"docs"_s);
        QTRY_COMPARE(s.rows().size(), 2);

        QTemporaryDir dir;
        const QString target = dir.filePath(u"сохранённый.pdf"_s);
        QTest::mouseClick(s.row(u"отчёт.pdf"_s)->findChild<IconButton*>(u"downloadButton"_s), Qt::LeftButton);
        auto* dialog = waitForChild<QFileDialog>(&s.widget, u"downloadDialog"_s);
        QVERIFY(dialog);
        // The file came whole before the dialog opened, its name offered.
        QCOMPARE(f.requestsTo("GET", u"/api/inbox/file"_s).size(), 1);
        // The request uses the full path, while the dialog below offers only the last part as the
        // file's name.
        QCOMPARE(f.requestsTo("GET", u"/api/inbox/file"_s).first().queryValue("path"), u"docs/отчёт.pdf"_s);
        QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
        QCOMPARE(QFileInfo(dialog->selectedFiles().value(0)).fileName(), u"отчёт.pdf"_s);
        // The chosen path differs from the name offered, so the file appearing there shows that
        // the user's choice is followed.
        Q_EMIT dialog->fileSelected(target);
        dialog->close();
        QTRY_VERIFY(QFile::exists(target));
        QFile saved(target);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), "%PDF-1.4 отчёт"_ba);

        // Deleting happens at once, then the folder is read again.
        QTest::mouseClick(s.row(u"old.txt"_s)->findChild<IconButton*>(u"deleteButton"_s), Qt::LeftButton);
        // The row goes only with the listing that follows the delete, so the test waits for it.
        QTRY_COMPARE(s.rowTexts().size(), 1);
        QCOMPARE(f.requestsTo("DELETE", u"/api/inbox"_s).first().queryValue("path"), u"docs/old.txt"_s);
        QVERIFY(!f.exchange->items.contains(u"docs/old.txt"_s));

        f.console.addFault(HttpFault::route("DELETE", u"/api/inbox"_s).respond(Response::error(500, u"boom"_s)));
        // Counted before the click, so any listing after the refused delete would raise the
        // number.
        const int reads = int(f.requestsTo("GET", u"/api/inbox"_s).size());
        QTest::mouseClick(s.row(u"отчёт.pdf"_s)->findChild<IconButton*>(u"deleteButton"_s), Qt::LeftButton);
        QTRY_VERIFY(s.widget.state().failure().has_value());
        QCOMPARE(f.requestsTo("GET", u"/api/inbox"_s).size(), reads); // no reload after a failed delete
    }

    void previews()
    {
        test::CabinetFixture f;
        f.exchange->addFile(u"README.MD"_s, "# Привет\n\nТекст."_ba);
        f.exchange->addFile(u"notes.txt"_s, "строка"_ba);
        f.exchange->addFile(u"install.sh"_s, "#!/bin/sh\necho hi\n"_ba);
        Section s(f);
        QVERIFY(s.settle());

        QTest::mouseClick(s.row(u"README.MD"_s), Qt::LeftButton);
        auto* sheet = waitForChild<TextPreviewSheet>(&s.widget, u"textPreview"_s);
        QVERIFY(sheet);
        QCOMPARE(sheet->preview(), (TextPreview{u"README.MD"_s, u"# Привет\n\nТекст."_s}));
        QTRY_VERIFY(!s.widget.state().opening());
        // QPointer turns null when the object is deleted, so the wait below proves that closing
        // the sheet frees it and does not merely hide it.
        QPointer<TextPreviewSheet> guard(sheet);
        QTest::keyClick(sheet, Qt::Key_Escape);
        QTRY_VERIFY(!guard);

        QTest::mouseClick(s.row(u"notes.txt"_s), Qt::LeftButton);
        auto* preview = waitForChild<FilePreview>(&s.widget, u"filePreview"_s);
        QVERIFY(preview);
        QCOMPARE(preview->kind(), FilePreview::Kind::text);
        // Text that is not Markdown is shown from a copy on disk, which must lie in the preview
        // folder and be closed to other users.
        QCOMPARE(preview->localPath(), *FilesLogic::previewFolder() + u"/notes.txt"_s);
        QCOMPARE(modeOf(preview->localPath()), 0600);
        QCOMPARE(preview->findChild<QPlainTextEdit*>(u"previewText"_s)->toPlainText(), u"строка"_s);
        QVERIFY(preview->findChild<QPushButton*>(u"openElsewhere"_s));
        QPointer<FilePreview> first(preview);
        QTest::mouseClick(preview->findChild<QPushButton*>(u"doneButton"_s), Qt::LeftButton);
        QTRY_VERIFY(!first);

        // A file that could run is never handed to the desktop.
        QTest::mouseClick(s.row(u"install.sh"_s), Qt::LeftButton);
        preview = waitForChild<FilePreview>(&s.widget, u"filePreview"_s);
        QVERIFY(preview);
        // The script opens in the same preview as the text above but without this button. mayRun
        // decides such cases by name, content and executable bit.
        QVERIFY(!preview->findChild<QPushButton*>(u"openElsewhere"_s));
        preview->close();
    }

    // The console's names cannot point a copy elsewhere; a fetch that fails says so.
    void hostileAndFailedPreviews()
    {
        test::CabinetFixture f;
        // Replaces the console's own listing with entries written by hand, whose name and path
        // differ. The short paths x1 to x3 let the fetch route below tell the files apart without
        // using their names.
        f.console.route("GET", u"/api/inbox"_s, [](const console::RecordedRequest&) {
            const auto e = [](const char* name, const char* rel) {
                return QJsonObject{{u"name"_s, QString::fromUtf8(name)}, {u"rel"_s, QString::fromUtf8(rel)},
                                   {u"dir"_s, false}, {u"size"_s, 3}};
            };
            return Response::json(QJsonObject{{u"entries"_s, QJsonArray{e("..", "x1"), e("../../evil.txt", "x2"),
                                                                         e("gone.txt", "x3")}}});
        });
        f.console.route("GET", u"/api/inbox/file"_s, [](const console::RecordedRequest& r) {
            // Only x3 fails. Both of the other paths would be answered, so a file that is not
            // shown was left out because of its name.
            return r.queryValue("path") == u"x3"_s ? Response::error(404, u"not_found"_s)
                                                   : Response::bytes("abc"_ba, "application/octet-stream"_ba);
        });
        Section s(f);
        QVERIFY(s.settle());
        // The one name this computer cannot take is skipped with a note; the rest stays usable.
        QVERIFY(!s.row(u".."_s));
        // Of the three entries, ".." has no usable local name. "../../evil.txt" keeps its row
        // because its last part is a proper file name.
        QCOMPARE(s.rows().size(), 2);
        auto* skipped = s.widget.findChild<KitLabel*>(u"skippedEntries"_s);
        QVERIFY(skipped && skipped->isVisibleTo(&s.widget));
        QCOMPARE(skipped->text(), u"Не показано: «..» — с таким именем файл здесь не открыть."_s);
        QVERIFY(!s.widget.state().failure());
        QTest::mouseClick(s.row(u"../../evil.txt"_s), Qt::LeftButton);
        auto* preview = waitForChild<FilePreview>(&s.widget, u"filePreview"_s);
        QVERIFY(preview);
        // The row is found by its full name, but the copy takes the last part only and so stays
        // inside the preview folder.
        QCOMPARE(preview->localPath(), *FilesLogic::previewFolder() + u"/evil.txt"_s);
        preview->close();

        s.widget.reload();
        QTRY_VERIFY(!s.widget.state().failure());
        QTest::mouseClick(s.row(u"gone.txt"_s), Qt::LeftButton);
        QTRY_VERIFY(s.widget.state().failure().has_value());
        QVERIFY(!s.widget.state().opening());
    }

    void withoutAConsole()
    {
        test::CabinetFixture f(false);
        Section s(f);
        QVERIFY(s.settle());
        QVERIFY(s.widget.findChild<QWidget*>(u"emptyFolder"_s)->isVisible());
        // Without pairing not a single request goes out, and the section shows the empty folder
        // instead of a failure.
        QVERIFY(f.console.requests().isEmpty());
    }

    // Signed out while rows show: a row's button reloads to the empty folder under its own click.
    void signedOutWhileShown()
    {
        test::CabinetFixture f;
        f.exchange->addFile(u"a.txt"_s, "a"_ba);
        Section s(f);
        QVERIFY(s.settle());
        QTRY_COMPARE(s.rows().size(), 1);
        // The rows stay on screen after the sign-out, so the delete button can still be clicked.
        f.store->signOut();
        QTest::mouseClick(s.row(u"a.txt"_s)->findChild<IconButton*>(u"deleteButton"_s), Qt::LeftButton);
        // Checked without a wait: the reload has nothing to fetch and ends inside the click. The
        // rows must be gone by then, while the button that started it all is still handling its
        // own click.
        QVERIFY(s.rows().isEmpty());
        QVERIFY(s.widget.findChild<QWidget*>(u"emptyFolder"_s)->isVisible());
        QVERIFY(f.requestsTo("DELETE", u"/api/inbox"_s).isEmpty());
    }

    void shots()
    {
        // Goes through the same scenes in both looks and saves a picture of each. Apart from the
        // waits nothing is compared here.
        for (bool dark : {true, false}) {
            test::CabinetFixture f;
            const double now = double(QDateTime::currentMSecsSinceEpoch());
            f.exchange->addFolder(u"Готовое от агента"_s);
            // The long name shows how a row copes with text wider than the window, and its time
            // lies one hour back.
            f.exchange->addFile(u"Отчёт по продажам за ноябрь с разбивкой по регионам.pdf"_s, QByteArray(2'400'000, 'x'),
                                now - 3600'000);
            f.exchange->addFile(u"выгрузка.csv"_s, QByteArray(48'000, 'x'), now - 4 * 86400'000.0);
            f.exchange->addFile(u"README.md"_s, "# x"_ba, 0);
            // The look is set before the section is built, so its parts are created with the right
            // colours from the start.
            test::useLook(dark);
            Section s(f);
            // Fills the background, so the picture does not depend on a parent window behind the
            // widget.
            s.widget.setAutoFillBackground(true);
            QVERIFY(s.settle());
            QTRY_COMPARE(s.rows().size(), 4);
            test::saveShot(&s.widget, dark ? u"files-dark"_s : u"files-light"_s);
            // An upload the console is slow to answer keeps its line on screen.
            QTemporaryDir dir;
            // Holds the answer back for 800 ms, which leaves time to take the picture while the
            // upload's line is up.
            f.console.addFault(HttpFault::route("POST", u"/api/inbox/file"_s).delay(800));
            s.widget.upload({writeTemp(dir, u"договор аренды.docx"_s, QByteArray(200'000, 'x'))});
            // At 1.0 all bytes have been sent and only the answer is missing, so the picture shows
            // a full bar each time.
            QTRY_VERIFY(s.widget.state().uploading() && s.widget.state().uploading()->fraction >= 1.0);
            test::saveShot(&s.widget, dark ? u"files-uploading-dark"_s : u"files-uploading-light"_s);
            QTRY_VERIFY(!s.widget.state().uploading());
            s.widget.resize(480, 420);
            s.widget.go(u"Готовое от агента"_s);
            QTRY_VERIFY(!s.widget.state().loading());
            // A short turn of the event loop lets the smaller size and the emptied list be laid
            // out before the picture is taken.
            QTest::qWait(30);
            test::saveShot(&s.widget, dark ? u"files-empty-small-dark"_s : u"files-empty-small-light"_s);
            dragFiles(&s.widget, {dir.filePath(u"договор аренды.docx"_s)}, false);
            test::saveShot(&s.widget, dark ? u"files-drop-dark"_s : u"files-drop-light"_s);
            // Ends the open drag before the section is destroyed at the end of this round.
            QDragLeaveEvent leave;
            QApplication::sendEvent(&s.widget, &leave);
        }
    }
};

} // namespace zuvex

QTEST_MAIN(zuvex::TestFilesSection)
#include "tst_files_section.moc"
