#include "App/Kit/ConfirmDialog.h"
#include "App/Projects/FolderChats.h"
#include "App/Projects/FolderRow.h"
#include "App/Projects/ProjectCard.h"
#include "App/Projects/ProjectHome.h"
#include "App/Projects/ProjectsList.h"
#include "App/Projects/Sidebar.h"
#include "App/Session/AgentsSheet.h"
#include "App/Session/AttachmentStrip.h"
#include "App/Session/ChatView.h"
#include "App/Session/Composer.h"
#include "App/Session/PermissionPanel.h"
#include "App/Settings/SettingsWindow.h"
#include "App/Shell/AppWindow.h"
#include "App/Shell/MainWindow.h"
#include "App/Shell/PairingView.h"
#include "App/Shell/RootView.h"
#include "App/Shell/ZuvexApp.h"
#include "ShellFixture.h"
#include "support/PlainTexts.h"

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

//! Markup before the first line break, as Qt's guess looks for it: a heading, a local image, a link.
QString hostile(const QString& text)
{
    return u"<h1>"_s + text + u"</h1><img src=\"file:///tmp/zuvex-probe.png\"><a href=\"file:///etc/passwd\">ещё</a>"_s;
}

} // namespace

// Every screen over a console whose every text is markup: no label, tooltip or tab of any widget
// may be read as markup, so the texts show as written and nothing local is loaded.
class TestPlainTexts : public QObject
{
    Q_OBJECT

    //! Whether nothing on screen is read as markup; names each text that is.
    static bool plainOn(const char* screen)
    {
        QCoreApplication::processEvents();
        const QStringList found = test::markupTexts();
        for (const QString& line : found)
            qWarning("%s: %s", screen, qPrintable(line));
        return found.isEmpty();
    }

private Q_SLOTS:
    void everyScreenShowsMarkupAsWritten()
    {
        test::ShellFixture f(true, true);
        f.board->replaceTexts(hostile);
        ZuvexApp app({f.vault, f.preferences.get(), f.notifier.get(), nullptr, &f.center, &f.clock});
        app.showWindow();
        RootView* root = app.window()->root();
        QVERIFY(f.until([&] { return root->mainWindow() && !root->mainWindow()->sidebar()->root()->cardsInWork().isEmpty(); }));
        Sidebar* sidebar = root->mainWindow()->sidebar();
        QVERIFY(plainOn("projects"));
        sidebar->root()->toggleShelf();
        QVERIFY(plainOn("projects with the archive"));

        QTest::mouseClick(sidebar->root()->cardsInWork().first(), Qt::LeftButton);
        ProjectHome* home = nullptr;
        QVERIFY(f.until([&] {
            home = qobject_cast<ProjectHome*>(sidebar->currentPage());
            return home && home->folderRows().size() > 1;
        }));
        QVERIFY(plainOn("project page"));
        QTest::mouseClick(home->folderRows().first(), Qt::LeftButton);
        QVERIFY(f.until([&] { return qobject_cast<FolderChats*>(sidebar->currentPage()) != nullptr; }));
        QVERIFY(plainOn("folder page"));

        app.workspace()->openTab(test::ShellFixture::session(console::ScriptedChat::sessionId, hostile(u"Чат"_s)),
                                 hostile(u"Проект"_s), hostile(u"Чат"_s));
        QVERIFY(f.until([&] { return app.window()->findChild<ChatView*>() != nullptr; }));
        QTest::qWait(100);
        QVERIFY(plainOn("chat"));

        AttachmentTray::Item attached{QUuid::createUuid(), hostile(u"схема.png"_s), 1, hostile(u"/tmp/схема.png"_s)};
        const AttachmentChip chip(attached);
        QVERIFY(plainOn("attachment"));

        app.showSettings();
        SettingsWindow* settings = app.settingsWindow();
        QVERIFY(settings);
        for (SettingsWindow::Section section : SettingsWindow::allSections) {
            settings->select(section);
            QTest::qWait(20);
            QVERIFY(plainOn(qPrintable(SettingsWindow::rawValue(section))));
        }
        settings->close();

        // Signed out by the console, with its text as the reason and an address typed earlier.
        f.preferences->setString(u"zuvex.address"_s, hostile(u"http://консоль"_s));
        app.store()->handle(std::runtime_error(hostile(u"отказ"_s).toStdString()));
        app.store()->signOut();
        QVERIFY(f.until([&] { return root->pairingView() != nullptr; }));
        QVERIFY(plainOn("pairing"));
    }
};

} // namespace zuvex

QTEST_MAIN(zuvex::TestPlainTexts)
#include "tst_plain_texts.moc"
