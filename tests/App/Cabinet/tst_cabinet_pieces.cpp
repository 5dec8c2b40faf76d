/*
 * Tests the smaller parts of the cabinet one by one, then the real sections inside the settings
 * window. Symbols for file names, the icon button, the first-show hook and the guide's cards are
 * checked on bare widgets with no console. The last test installs an exchange folder and an
 * assistant desk with demo content on the shell fixture's console, registers the sections and
 * selects them in turn. Most widget tests also save pictures in the dark and the light look.
 */
#include "App/Cabinet/AssistantSection.h"
#include "App/Cabinet/AssistantTextPart.h"
#include "App/Cabinet/FileSymbol.h"
#include "App/Cabinet/FilesSection.h"
#include "App/Cabinet/GuideSection.h"
#include "App/Cabinet/IconButton.h"
#include "App/Cabinet/SectionParts.h"
#include "App/Kit/KitLabel.h"
#include "App/Kit/Symbols.h"
#include "App/Kit/SectionPieces.h"
#include "App/Kit/Theme.h"
#include "App/Settings/SettingsWindow.h"
#include "App/Shell/SettingsSections.h"
#include "App/Shell/ShellFixture.h"
#include "tools/console/AssistantDesk.h"
#include "tools/console/ExchangeFolder.h"
#include "support/Shots.h"
#include "support/LookScope.h"

#include <QApplication>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QTest>

using namespace Qt::StringLiterals;

namespace zuvex {

// Each slot builds its own widgets, so the tests do not lean on one another. The look set by
// useLook is changed inside loops, and each picture sets the look it needs first.
class TestCabinetPieces : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fileSymbols_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("isDir");
        QTest::addColumn<QString>("symbol");
        // Being a folder wins over the name: the same backup.zip with isDir false would be judged
        // by its extension.
        QTest::newRow("folder named like an archive") << u"backup.zip"_s << true << u"folder"_s;
        QTest::newRow("case ignored") << u"Report.PDF"_s << false << u"doc.richtext"_s;
        // Only the part after the last dot counts, here gz.
        QTest::newRow("last extension only") << u"backup.tar.gz"_s << false << u"archivebox"_s;
        QTest::newRow("no dot") << u"README"_s << false << u"doc"_s;
        QTest::newRow("unknown extension") << u"letter.docx"_s << false << u"doc"_s;
        // A dot at the end leaves an empty extension, which falls back to the plain doc symbol as
        // an unknown one does.
        QTest::newRow("dot at the end") << u"draft."_s << false << u"doc"_s;
        QTest::newRow("webm") << u"clip.webm"_s << false << u"film"_s;
        QTest::newRow("ogg") << u"voice.ogg"_s << false << u"waveform"_s;
        QTest::newRow("heic") << u"IMG_0001.HEIC"_s << false << u"photo"_s;
        QTest::newRow("markdown") << u"notes.markdown"_s << false << u"doc.text"_s;
        QTest::newRow("numbers") << u"budget.numbers"_s << false << u"tablecells"_s;
        QTest::newRow("7z") << u"old.7z"_s << false << u"archivebox"_s;
        QTest::newRow("m4a") << u"call.m4a"_s << false << u"waveform"_s;
        QTest::newRow("mov") << u"screen.mov"_s << false << u"film"_s;
        QTest::newRow("svg") << u"logo.svg"_s << false << u"photo"_s;
    }
    void fileSymbols()
    {
        QFETCH(QString, name);
        QFETCH(bool, isDir);
        QFETCH(QString, symbol);
        InboxEntry entry;
        entry.name = name;
        entry.path = u"inbox/"_s + name;
        entry.isDir = isDir;
        QCOMPARE(fileSymbol(entry), symbol);
        // A symbol name is of use only if there is a glyph for it, so a mapping to a name without
        // one fails here too.
        QVERIFY(!symbolGlyph(symbol).isEmpty());
    }

    void iconButton()
    {
        QWidget host;
        auto* row = new QHBoxLayout(&host);
        int clicks = 0;
        auto* button = new IconButton(u"arrow.down.circle"_s, u"Скачать"_s, std::nullopt, [&clicks] { ++clicks; });
        // An empty action is allowed; the click on this button further down must do nothing and
        // must not fail.
        auto* remove = new IconButton(u"trash"_s, u"Удалить"_s, IconButton::Role::destructive, {});
        // Adding the buttons to the layout makes them children of host, which deletes them at the
        // end of the test.
        row->addWidget(button);
        row->addWidget(remove);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));

        QCOMPARE(button->size(), QSize(26, 26));
        QCOMPARE(button->glyph(), symbolGlyph(u"arrow.down.circle"));
        QCOMPARE(button->toolTip(), u"Скачать"_s);
        QCOMPARE(button->accessibleName(), button->toolTip());
        QCOMPARE(remove->role(), IconButton::Role::destructive);

        // The corner of the square counts as much as the symbol's middle.
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(1, 1));
        // The button is 26 by 26, so its pixels run from 0 to 25 and this point lies one pixel
        // inside the far corner, as (1, 1) does at the near one.
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(24, 24));
        QCOMPARE(clicks, 2);
        QTest::mouseClick(remove, Qt::LeftButton); // no action: nothing happens
        QCOMPARE(clicks, 2);

        QVERIFY(!button->hovered());
        // Enter and leave are sent by hand, so the hover state does not depend on where the real
        // pointer is. sendEvent delivers at once, which is why hovered() can be checked on the
        // next line. The state has to last through both pictures, so the leave comes after the
        // loop.
        QEnterEvent enter(QPointF(13, 13), button->mapToGlobal(QPointF(13, 13)), button->mapToGlobal(QPointF(13, 13)));
        QApplication::sendEvent(button, &enter);
        QVERIFY(button->hovered());
        for (bool dark : {true, false}) {
            test::useLook(dark ? Appearance::dark : Appearance::light);
            host.setAutoFillBackground(true);
            test::saveShot(&host, dark ? u"icon-buttons-hover-dark"_s : u"icon-buttons-hover-light"_s);
        }
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(button, &leave);
        QVERIFY(!button->hovered());
    }

    // A section reads once, when it is first on screen (not while its window or stack keeps it
    // hidden), however often it is hidden and shown after.
    void sectionHooks()
    {
        QWidget host;
        auto* shown = new QWidget(&host);
        auto* kept = new QWidget(&host);
        // Hidden explicitly, so showing the host does not show it. It plays the page that a stack
        // keeps out of sight.
        kept->hide();
        int shownReads = 0;
        int keptReads = 0;
        onFirstShow(shown, [&shownReads] { ++shownReads; });
        onFirstShow(kept, [&keptReads] { ++keptReads; });
        QCOMPARE(shownReads, 0);
        // Showing a parent sends the show events to its visible children before show() returns, so
        // the counts can be compared without waiting.
        host.show();
        QCOMPARE(shownReads, 1);
        QCOMPARE(keptReads, 0);
        // Two ways of being shown again: the widget itself is hidden and shown, then its host is.
        // Neither may add to shownReads. kept gets its first real show only after that, which must
        // count once, and its second show must not.
        shown->hide();
        shown->show();
        host.hide();
        host.show();
        kept->show();
        kept->hide();
        kept->show();
        QCOMPARE(shownReads, 1);
        QCOMPARE(keptReads, 1);
    }

    // Cards are numbered by position whatever their titles; a step without a tip has no tip line.
    void guideCards()
    {
        // The titles are out of their natural order on purpose of the check: "С чего начать"
        // stands second and must get number 2. Only that step has a tip.
        const QList<GuideStep> steps{
            {u"Порядок в проектах"_s, u"Уберите в архив то, к чему не возвращаетесь."_s, std::nullopt},
            {u"С чего начать"_s, u"Слева — проекты: это папки с работой на сервере."_s,
             u"Скажите как есть: «сайт грузится долго, посмотри почему» — этого достаточно."_s},
            {u"Файлы туда и обратно"_s, u"Раздел «Файлы» — общая папка с агентом."_s, std::nullopt},
        };
        for (bool dark : {true, false}) {
            GuideSection guide(steps);
            test::useLook(dark ? Appearance::dark : Appearance::light);
            guide.setAutoFillBackground(true);
            guide.resize(720, 520);
            guide.show();
            QVERIFY(QTest::qWaitForWindowExposed(&guide));
            QStringList cards;
            for (QWidget* card : guide.findChildren<QWidget*>(u"guideStep"_s)) {
                // The number is read from the accessible name, while the other parts are labels
                // read by their text.
                QStringList parts{card->findChild<QWidget*>(u"stepNumber"_s)->accessibleName()};
                // findChild gives null for a card without a tip, and the part is left out. The
                // first card therefore joins to three parts, "1|title|text", and the second to
                // four; an empty tip label would leave a trailing bar and fail.
                for (const char* name : {"stepTitle", "stepText", "stepTip"})
                    if (auto* label = card->findChild<KitLabel*>(QString::fromLatin1(name)))
                        parts << label->text();
                cards << parts.join(u'|');
            }
            QCOMPARE(cards, (QStringList{u"1|Порядок в проектах|Уберите в архив то, к чему не возвращаетесь."_s,
                                        u"2|С чего начать|Слева — проекты: это папки с работой на сервере.|"
                                        u"Скажите как есть: «сайт грузится долго, посмотри почему» — этого достаточно."_s,
                                        u"3|Файлы туда и обратно|Раздел «Файлы» — общая папка с агентом."_s}));
            test::saveShot(&guide, dark ? u"guide-dark"_s : u"guide-light"_s);
        }
    }

    // The cabinet window makes the guide with its seven steps, and the files and assistant
    // sections over the shell's store.
    void sectionsInTheCabinetWindow()
    {
        for (bool dark : {true, false}) {
            test::ShellFixture f;
            // The returned objects are kept for the whole pass, and both are filled before a
            // section is selected, so the first read already finds the demo content.
            const auto exchange = console::ExchangeFolder::install(f.console);
            exchange->loadDemo();
            const auto desk = console::AssistantDesk::install(f.console);
            desk->loadDemo();
            // Ownership of the window passes to the fixture; the pointer that comes back is used
            // only while f lives.
            auto* window = f.show(std::make_unique<SettingsWindow>(f.store.get(), f.preferences.get()), dark,
                                  SettingsWindow::defaultSize);
            // The sections have to be registered before select() and sectionView() are used on
            // them, as the casts below expect the real section types.
            registerSettingsSections(*window, f.context());
            const QString suffix = dark ? u"-dark"_s : u"-light"_s;

            window->select(SettingsWindow::Section::guide);
            auto* guide = qobject_cast<GuideSection*>(window->sectionView(SettingsWindow::Section::guide));
            QVERIFY(guide);
            QCOMPARE(guide->steps(), SettingsWindow::guideSteps());
            QCOMPARE(guide->findChildren<QWidget*>(u"guideStep"_s).size(), 7);
            // Runs the event loop briefly so that layout and painting can catch up before the
            // picture is taken.
            QTest::qWait(30);
            test::saveShot(window, u"cabinet-guide"_s + suffix);

            window->select(SettingsWindow::Section::files);
            auto* files = qobject_cast<FilesSection*>(window->sectionView(SettingsWindow::Section::files));
            QVERIFY(files);
            // The rows come from a console reply, so they are awaited. Four is the number of
            // entries the demo folder must show at its top level.
            QVERIFY(f.until([&] { return files->findChildren<RowItem*>(u"entryRow"_s).size() == 4; }));
            QTest::qWait(30);
            test::saveShot(window, u"cabinet-files"_s + suffix);

            window->select(SettingsWindow::Section::velmira);
            auto* assistant = qobject_cast<AssistantSection*>(window->sectionView(SettingsWindow::Section::velmira));
            QVERIFY(assistant);
            // Right after the assistant section is selected, its current part must be the memory
            // text; no other part is chosen first.
            auto* memory = qobject_cast<AssistantTextPart*>(assistant->partView());
            QVERIFY(f.until([&] { return !memory->loading(); }));
            // Compared with the desk's own copy, so the test does not break when the demo text is
            // reworded. It is read only after loading() has ended.
            QCOMPARE(memory->text(), *desk->texts.value(u"memory"_s));
            QTest::qWait(30);
            test::saveShot(window, u"cabinet-assistant"_s + suffix);
        }
    }
};

} // namespace zuvex

// Defines main() for this test class, so this source builds into a test program of its own.
QTEST_MAIN(zuvex::TestCabinetPieces)
#include "tst_cabinet_pieces.moc"
