/*
 * Checks the settings window as a whole: its catalogue of sections, which of them a stored value
 * opens, when pages are made, and where the keyboard focus goes. The key currentKey is the state
 * that ties this together: a click on a row writes it, and an open window follows a change to it
 * from elsewhere. WindowFixture fills the window with labels that count their creation, so a test
 * can tell a page that was kept from one made again. A client's cabinet takes the assistant's
 * section away without touching the stored choice. The last tests use the registered pages and the
 * running application.
 */
#include "App/Cabinet/GuideSection.h"
#include "App/Kit/HelpMark.h"
#include "App/Kit/KitLabel.h"
#include "App/Kit/Symbols.h"
#include "App/Settings/SettingsWindow.h"
#include "App/Shell/AppCommands.h"
#include "App/Shell/AppWindow.h"
#include "App/Shell/SettingsSections.h"
#include "App/Shell/ShellFixture.h"
#include "App/Shell/ZuvexApp.h"
#include "support/Shots.h"
#include "support/Ink.h"
#include "support/LookScope.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QStackedWidget>

using namespace Qt::StringLiterals;
using Section = zuvex::SettingsWindow::Section;

Q_DECLARE_METATYPE(std::optional<QString>)

namespace zuvex {

namespace {

//! A window over the fixture whose sections are labels that count how often each was made.
struct WindowFixture
{
    // With registerAll false no section has a factory, so a test can look at the empty area or
    // register pages of its own before show().
    explicit WindowFixture(bool registerAll = true)
    {
        // The console's identity answer decides whether this is a client's cabinet.
        f.console.route("GET", u"/api/identity"_s, [client = client](const console::RecordedRequest&) {
            // The flag is read anew for each request through the handler's own shared pointer, so
            // setClient() changes the next answer without a new route.
            return console::Response::json(QJsonObject{{u"console"_s, u"К"_s}, {u"client"_s, *client}});
        });
        auto made = std::make_unique<SettingsWindow>(f.store.get(), f.preferences.get());
        window = made.get();
        if (registerAll)
            for (Section s : SettingsWindow::allSections)
                window->setFactory(s, [this, s](QWidget* parent) {
                    // Counts calls of the factory, not showings. The lambda holds the address of
                    // this fixture, so the fixture must stay where it was built.
                    ++makes[s];
                    return new KitLabel(SettingsWindow::title(s), Theme::font(13), KitLabel::Ink::primary, parent);
                });
        f.widget = std::move(made);
    }
    void show(bool dark = true)
    {
        // The fixture already owns the window, so ownership is given up first and then passed to
        // show() under the window's own type. Without the release two owners would hold the same
        // window.
        f.widget.release();
        f.show(std::unique_ptr<SettingsWindow>(window), dark, SettingsWindow::defaultSize);
    }
    // Changes the console's answer and waits until the store has taken it in. It works before
    // show() as well as on an open window.
    void setClient(bool value)
    {
        *client = value;
        QCoro::Task<void> refresh = f.store->refresh();
        QVERIFY(f.until([&] { return f.store->isClientCabinet() == value; }));
    }
    // The header shows the section's subtitle, so tests compare it with texts such as Тариф и
    // оплата and not with the title.
    QString header() const { return window->findChild<QLabel*>(u"header"_s)->text(); }
    // This is the page on top right now, while sectionView() gives the page of a named section
    // whether it is on top or not.
    QWidget* shownView() const { return window->findChild<QStackedWidget*>(u"sectionArea"_s)->currentWidget(); }
    // False also when the section has no row, as for the assistant in a client's cabinet, so the
    // caller needs no check for null.
    bool rowSelected(Section s) const
    {
        auto* row = qobject_cast<QAbstractButton*>(window->row(s));
        return row && row->isChecked();
    }

    test::ShellFixture f;
    std::shared_ptr<bool> client = std::make_shared<bool>(false);
    // Belongs to f before and after show(); it is kept here for its type.
    SettingsWindow* window = nullptr;
    QHash<Section, int> makes;
};

} // namespace

class SettingsWindowTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The index is the position in allSections, so moving a section in that list breaks these
    // rows. Positions 0 to 3 belong to the application, 4 to 15 to the cabinet.
    void catalogue_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QString>("group");
        QTest::newRow("first") << 0 << u"look"_s << u"Оформление"_s << u"Оформление"_s << u"Приложение"_s;
        QTest::newRow("last of the application") << 3 << u"updates"_s << u"Обновления"_s << u"Обновления приложения"_s
                                                 << u"Приложение"_s;
        QTest::newRow("first of the cabinet") << 4 << u"guide"_s << u"Инструкция"_s << u"Как этим пользоваться"_s
                                              << u"Кабинет"_s;
        QTest::newRow("assistant") << 9 << u"velmira"_s << u"Вельмира"_s << u"Помощница Вельмира"_s << u"Кабинет"_s;
        QTest::newRow("last") << 15 << u"github"_s << u"GitHub"_s << u"Привязка GitHub"_s << u"Кабинет"_s;
    }

    void catalogue()
    {
        QFETCH(int, index);
        QFETCH(QString, raw);
        const Section s = SettingsWindow::allSections[index];
        QCOMPARE(SettingsWindow::rawValue(s), raw);
        // The raw text is what the preference store keeps, so it has to lead back to the same
        // section.
        QCOMPARE(SettingsWindow::section(raw), std::optional(s));
        QTEST(SettingsWindow::title(s), "title");
        QTEST(SettingsWindow::subtitle(s), "subtitle");
        QTEST(SettingsWindow::group(s), "group");
    }

    void everySectionReadsBackAndHasASymbol()
    {
        QSet<QString> raws;
        for (Section s : SettingsWindow::allSections) {
            raws.insert(SettingsWindow::rawValue(s));
            QCOMPARE(SettingsWindow::section(SettingsWindow::rawValue(s)), std::optional(s));
            // A symbol name without a glyph fails here, and the message says which name it was.
            QVERIFY2(!symbolGlyph(SettingsWindow::symbol(s)).isEmpty(), qPrintable(SettingsWindow::symbol(s)));
            QVERIFY(!SettingsWindow::title(s).isEmpty());
        }
        // The set drops duplicates, so a size of 16 proves that no two sections share a raw text.
        QCOMPARE(raws.size(), 16);
        QCOMPARE(SettingsWindow::about(Section::plan), QString());
        QCOMPARE(SettingsWindow::guideSteps().size(), 7);
        // A guide step may come without a tip; the fifth one does.
        QCOMPARE(SettingsWindow::guideSteps().at(4).tip, std::nullopt);
        QCOMPARE(SettingsWindow::guideSteps().at(3).title, u"Работа идёт на сервере"_s);
    }

    // A text that is not exactly a known raw value, including one in other capitals or an empty
    // one, falls back to look. The flag matters for the assistant alone: the same stored text
    // opens it for the owner and look for a client.
    void resolve_data()
    {
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::addColumn<bool>("client");
        QTest::addColumn<int>("shown");
        QTest::newRow("nothing stored") << std::optional<QString>() << false << int(Section::look);
        QTest::newRow("a section") << std::optional(u"plan"_s) << false << int(Section::plan);
        QTest::newRow("another version's value") << std::optional(u"limits"_s) << false << int(Section::look);
        QTest::newRow("other capitals") << std::optional(u"Plan"_s) << false << int(Section::look);
        QTest::newRow("empty") << std::optional(QString()) << false << int(Section::look);
        QTest::newRow("assistant") << std::optional(u"velmira"_s) << false << int(Section::velmira);
        QTest::newRow("assistant in a client's cabinet") << std::optional(u"velmira"_s) << true << int(Section::look);
        QTest::newRow("other section in a client's cabinet") << std::optional(u"keys"_s) << true << int(Section::keys);
    }

    void resolve()
    {
        QFETCH(std::optional<QString>, stored);
        QFETCH(bool, client);
        QTEST(int(SettingsWindow::resolve(stored, client)), "shown");
    }

    void sidebarRows()
    {
        const QList<Section> app = SettingsWindow::rows(SettingsWindow::applicationGroup, false);
        QCOMPARE(app, (QList<Section>{Section::look, Section::security, Section::notify, Section::updates}));
        // 4 rows of the application and 12 of the cabinet make up the 16 sections. A client gets
        // 11 in the second group, with the assistant left out and the first and last rows
        // unchanged.
        QCOMPARE(SettingsWindow::rows(SettingsWindow::cabinetGroup, false).size(), 12);
        const QList<Section> client = SettingsWindow::rows(SettingsWindow::cabinetGroup, true);
        QCOMPARE(client.size(), 11);
        QVERIFY(!client.contains(Section::velmira));
        QCOMPARE(client.first(), Section::guide);
        QCOMPARE(client.last(), Section::github);
    }

    void opensAtLookWhenNothingIsStored()
    {
        WindowFixture w;
        w.show();
        QCOMPARE(w.window->selectedSection(), Section::look);
        QCOMPARE(w.header(), u"Оформление"_s);
        QVERIFY(w.rowSelected(Section::look));
        QVERIFY(!w.rowSelected(Section::security));
        // Only the page that is shown has been made; the others wait until they are chosen.
        QCOMPARE(w.window->visited(), QSet<Section>{Section::look});
        // Falling back to look is not a choice, so nothing is stored for it.
        QVERIFY(!w.f.preferences->contains(SettingsWindow::currentKey));
        auto* help = w.window->findChild<HelpMark*>(u"headerHelp"_s);
        QVERIFY(help);
        QCOMPARE(help->accessibleName(), u"Подсказка: Оформление"_s);
        test::saveShot(w.window, u"settings-window-dark"_s);
        test::useLook(Appearance::light);
        test::saveShot(w.window, u"settings-window-light"_s);
    }

    // The selected row's symbol is the accent token, which is shaded in the light appearance,
    // so that it stands out from the row's fill of the raw accent.
    void selectedSymbolIsTheAccentToken_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("dark") << true;
        QTest::newRow("light") << false;
    }
    void selectedSymbolIsTheAccentToken()
    {
        QFETCH(bool, dark);
        WindowFixture w;
        w.show(dark);
        QWidget* row = w.window->row(Section::look);
        // A strip 18 pixels wide, starting 10 from the left edge, takes in the symbol and keeps
        // the row's text out of the measured colour.
        const QColor symbol = test::inkOf(row, QRect(10, 0, 18, row->height()));
        QVERIFY2(test::sameInk(symbol, Theme::tokens().accent), qPrintable(symbol.name()));
        // Dark uses the stored accent as it is and light a shaded one, so the two colours must be
        // equal exactly when dark is true.
        QCOMPARE(Theme::tokens().accent == Color::fromHex(Theme::storedAccent()), dark);
    }

    void anUnknownStoredValueShowsLookAndStays()
    {
        WindowFixture w;
        w.f.preferences->setString(SettingsWindow::currentKey, u"limits"_s);
        w.show();
        QCOMPARE(w.header(), u"Оформление"_s);
        QCOMPARE(w.shownView(), w.window->sectionView(Section::look));
        // The window shows look without correcting the unreadable value; it is replaced when the
        // user picks a row, as the click below does.
        QCOMPARE(w.f.preferences->stringValue(SettingsWindow::currentKey), std::optional(u"limits"_s));
        QTest::mouseClick(w.window->row(Section::notify), Qt::LeftButton);
        QCOMPARE(w.f.preferences->stringValue(SettingsWindow::currentKey), std::optional(u"notify"_s));
        QCOMPARE(w.header(), u"Уведомления"_s);
    }

    void aStoredSectionFollowedWhileOpenAndViewsKept()
    {
        WindowFixture w;
        w.show();
        // Written from outside while the window is open. The header is compared on the next line,
        // so the window has to follow at once.
        w.f.preferences->setString(SettingsWindow::currentKey, u"plan"_s);
        QCOMPARE(w.header(), u"Тариф и оплата"_s);
        QVERIFY(w.window->visited().contains(Section::plan));
        QCOMPARE(w.shownView(), w.window->sectionView(Section::plan));

        const QList<Section> ten{Section::security, Section::notify, Section::updates, Section::guide,
                                 Section::files,    Section::gen,    Section::pages,   Section::search,
                                 Section::live,     Section::look};
        for (Section s : ten)
            QTest::mouseClick(w.window->row(s), Qt::LeftButton);
        // Look was visited on opening and plan through the store; the clicks add nine more and
        // come back to look, which makes 11.
        QCOMPARE(w.window->visited().size(), 11);
        for (Section s : w.window->visited()) {
            QCOMPARE(w.makes.value(s), 1);
            // Pages once made are kept, but just the one on top is visible. Look was clicked last.
            QCOMPARE(w.window->sectionView(s)->isVisible(), s == Section::look);
        }
        // Picking the row already shown makes nothing again.
        QTest::mouseClick(w.window->row(Section::look), Qt::LeftButton);
        QCOMPARE(w.makes.value(Section::look), 1);
        QVERIFY(!w.makes.contains(Section::keys));
    }

    void theAssistantComesAndGoesWithTheClientCabinet()
    {
        WindowFixture w;
        w.f.preferences->setString(SettingsWindow::currentKey, u"velmira"_s);
        // Set before the window is shown, so the stored assistant is refused from the start and
        // its page is never asked for.
        w.setClient(true);
        w.show();
        QCOMPARE(w.window->selectedSection(), Section::look);
        QVERIFY(!w.window->row(Section::velmira));
        QVERIFY(!w.makes.contains(Section::velmira));

        // The stored text is still velmira. Once the cabinet is no longer a client's, the row
        // returns and the window goes to that section by itself.
        w.setClient(false);
        QVERIFY(w.window->row(Section::velmira));
        QCOMPARE(w.header(), u"Помощница Вельмира"_s);
        QCOMPARE(w.makes.value(Section::velmira), 1);
        QVERIFY(w.rowSelected(Section::velmira));

        w.setClient(true);
        QCOMPARE(w.header(), u"Оформление"_s);
        QVERIFY(!w.window->row(Section::velmira));
        // The fallback to look is for display; the owner's choice is kept for the next change of
        // cabinet.
        QCOMPARE(w.f.preferences->stringValue(SettingsWindow::currentKey), std::optional(u"velmira"_s));
    }

    void aSectionWithoutFactoryShowsAnEmptyArea()
    {
        WindowFixture w(false);
        w.f.preferences->setString(SettingsWindow::currentKey, u"gen"_s);
        w.show();
        QWidget* empty = w.shownView();
        QVERIFY(empty);
        // A bare widget stands in for the page, so the stack has something to show and the window
        // stays usable.
        QVERIFY(empty->children().isEmpty());
        // A factory given later replaces the empty area at once.
        w.window->setFactory(Section::gen, [](QWidget* parent) {
            return new KitLabel(u"галерея"_s, Theme::font(13), KitLabel::Ink::primary, parent);
        });
        auto* label = qobject_cast<KitLabel*>(w.shownView());
        QVERIFY(label);
        QCOMPARE(label->text(), u"галерея"_s);
        QCOMPARE(w.window->sectionView(Section::gen), label);
    }

    // The sidebar is one stop of the Tab chain: Tab from it goes on to the page, Shift+Tab comes
    // back to the selected row, and the arrows move the selection, the focus going with it.
    void theSidebarIsOneTabStop()
    {
        // Pages with a text field replace the counting labels here, because a plain label would
        // give Tab nowhere to go inside the page.
        WindowFixture w(false);
        for (Section s : SettingsWindow::allSections)
            w.window->setFactory(s, [s](QWidget* parent) {
                auto* page = new QWidget(parent);
                auto* field = new QLineEdit(page);
                // The name carries the section's raw text, such as field.notify, so the right
                // page's field can be told from the others.
                field->setObjectName(u"field."_s + SettingsWindow::rawValue(s));
                auto* column = new QVBoxLayout(page);
                column->addWidget(field);
                return page;
            });
        w.f.preferences->setString(SettingsWindow::currentKey, u"notify"_s);
        w.show();
        w.window->activateWindow();
        // Keyboard focus is reported for the active window, so the checks of focusWidget() would
        // be meaningless before this.
        QVERIFY(QTest::qWaitForWindowActive(w.window));
        QWidget* sidebar = w.window->findChild<QWidget*>(u"sidebar"_s);
        QWidget* notify = w.window->row(Section::notify);
        notify->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), notify);

        // Down moves from notify to updates, the last row of the application group; the next Down
        // crosses the heading to guide, and two Ups lead back to notify.
        QTest::keyClick(notify, Qt::Key_Down);
        QCOMPARE(w.window->selectedSection(), Section::updates);
        QCOMPARE(w.header(), u"Обновления приложения"_s);
        QCOMPARE(QApplication::focusWidget(), w.window->row(Section::updates));
        // Across the groups' heading, and back.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(w.window->selectedSection(), Section::guide);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        QCOMPARE(w.window->selectedSection(), Section::notify);
        QCOMPARE(QApplication::focusWidget(), notify);

        // Of the sidebar, the selected row alone takes the focus by Tab.
        QWidgetList stops;
        // The focus chain is a ring, so the walk starts after the selected row and ends when it
        // comes round to it again. It collects other visible widgets of the sidebar that accept
        // Tab, and there must be none.
        for (QWidget* x = notify->nextInFocusChain(); x != notify; x = x->nextInFocusChain())
            if ((x == sidebar || sidebar->isAncestorOf(x)) && (x->focusPolicy() & Qt::TabFocus) && x->isVisible())
                stops.append(x);
        QVERIFY2(stops.isEmpty(), qPrintable(stops.value(0) ? stops.value(0)->objectName() : QString()));
        // In reading order: the header's help mark, made for this section after the others' pages.
        QTest::keyClick(notify, Qt::Key_Tab);
        auto* help = w.window->findChild<HelpMark*>(u"headerHelp"_s);
        QCOMPARE(QApplication::focusWidget(), help);
        QTest::keyClick(help, Qt::Key_Tab);
        QWidget* field = w.window->sectionView(Section::notify)->findChild<QLineEdit*>(u"field.notify"_s);
        QCOMPARE(QApplication::focusWidget(), field);
        QTest::keyClick(field, Qt::Key_Tab, Qt::ShiftModifier);
        // The way back passes the help mark as well, so it takes two steps from the field to the
        // selected row.
        QTest::keyClick(help, Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), notify);

        // At either end an arrow stays where it is.
        w.f.preferences->setString(SettingsWindow::currentKey, u"look"_s);
        // The focus was on the notify row; a section stored from outside takes it along to the new
        // row.
        QCOMPARE(QApplication::focusWidget(), w.window->row(Section::look));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        QCOMPARE(w.window->selectedSection(), Section::look);
        QCOMPARE(QApplication::focusWidget(), w.window->row(Section::look));
    }

    // On the real pages, over the demo console: Tab from the selected row, through the header's
    // help mark where the section has one, lands on the page's first control, with no stop
    // between them that shows no focus.
    void tabGoesFromTheRowIntoThePage_data()
    {
        // The help column says whether a mark in the header lies between the row and the page. The
        // last column is the object name of the control that Tab must reach.
        QTest::addColumn<int>("section");
        QTest::addColumn<bool>("help");
        QTest::addColumn<QString>("first");
        QTest::newRow("plan: no help mark") << int(Section::plan) << false << u"pay"_s;
        QTest::newRow("security: after the help mark") << int(Section::security) << true << u"currentPassword"_s;
    }
    void tabGoesFromTheRowIntoThePage()
    {
        QFETCH(int, section);
        QFETCH(bool, help);
        QFETCH(QString, first);
        const auto s = Section(section);
        test::ShellFixture f(true, false, true);
        // Stored before the window is made, so it opens at this section and builds its page.
        f.preferences->setString(SettingsWindow::currentKey, SettingsWindow::rawValue(s));
        auto made = std::make_unique<SettingsWindow>(f.store.get(), f.preferences.get());
        registerSettingsSections(*made, f.context());
        SettingsWindow* window = f.show(std::move(made), true, SettingsWindow::defaultSize);
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QWidget* target = nullptr;
        // The page and its first control may appear only after data has arrived, so both are
        // looked up again on each try until the control is visible.
        QVERIFY(f.until([&] {
            QWidget* view = window->sectionView(s);
            target = view ? view->findChild<QWidget*>(first) : nullptr;
            return target && target->isVisible();
        }));
        QWidget* row = window->row(s);
        row->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), row);
        QTest::keyClick(row, Qt::Key_Tab);
        if (help) {
            QCOMPARE(QApplication::focusWidget(), window->findChild<HelpMark*>(u"headerHelp"_s));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QWidget* focus = QApplication::focusWidget();
        // A control made of several widgets may pass the focus to one inside it, so a descendant
        // of the target counts too. On failure the message names the widget that has the focus.
        QVERIFY2(focus && (focus == target || target->isAncestorOf(focus)),
                 qPrintable(focus ? QString::fromLatin1(focus->metaObject()->className()) + u' ' + focus->objectName()
                                  : u"nothing"_s));
    }

    void theSelectedRowFollowsTheStoredAccent()
    {
        WindowFixture w;
        w.show();
        QWidget* row = w.window->row(Section::look);
        // A point 4 pixels from the right edge at half height lies on the row's fill, away from
        // the symbol and the text.
        const QColor before = row->grab().toImage().pixelColor(row->width() - 4, row->height() / 2);
        w.f.preferences->setString(u"zuvex.accent"_s, u"#4F9DDE"_s);
        const QColor after = row->grab().toImage().pixelColor(row->width() - 4, row->height() / 2);
        QVERIFY(before != after);
        w.f.preferences->setString(u"zuvex.accent"_s, u"не цвет"_s);
        const QColor fallback = row->grab().toImage().pixelColor(row->width() - 4, row->height() / 2);
        // Nothing was stored at the start, so the first colour came from the default accent, and a
        // text that is no colour must lead back to it.
        QCOMPARE(fallback, before);
    }

    //! The menu opens the one settings window of the process at the section it asks for.
    void theApplicationKeepsOneSettingsWindow()
    {
        test::ShellFixture f(false);
        {
            // The application works on parts that belong to the fixture. The inner block ends it
            // first, while those parts still exist.
            ZuvexApp app({f.vault, f.preferences.get(), f.notifier.get(), nullptr, &f.center, &f.clock, f.updater.get()});
            app.showWindow();
            // The settings window is made on first demand, not together with the main window.
            QVERIFY(!app.settingsWindow());
            app.window()->commands()->action(u"Инструкция"_s)->trigger();
            // A QPointer turns null when the window is deleted, which the end of this test relies
            // on.
            QPointer<SettingsWindow> settings = app.settingsWindow();
            QVERIFY(settings && settings->isVisible());
            QCOMPARE(settings->selectedSection(), Section::guide);
            QCOMPARE(settings->findChild<QLabel*>(u"header"_s)->text(), u"Как этим пользоваться"_s);
            auto* guide = qobject_cast<GuideSection*>(settings->sectionView(Section::guide));
            QVERIFY(guide);
            QCOMPARE(guide->steps().size(), 7);
            QCOMPARE(guide->steps().at(6).title, u"Порядок в проектах"_s);

            // Settings… again: the same window, at the section chosen last.
            app.window()->commands()->action(u"Настройки…"_s)->trigger();
            QCOMPARE(app.settingsWindow(), settings.data());
            QCOMPARE(settings->selectedSection(), Section::guide);
            // The toolbar's transfer button writes "files" first; the open window follows.
            f.preferences->setString(SettingsWindow::currentKey, u"files"_s);
            QCOMPARE(settings->findChild<QLabel*>(u"header"_s)->text(), u"Передаточная папка"_s);
            // The registered sections are made: the updates section, over the shared checker.
            settings->select(Section::updates);
            // The property marks the empty area of a section without a factory, so it must not be
            // set on a registered page.
            QVERIFY(!settings->sectionView(Section::updates)->property("zuvexEmpty").toBool());

            settings->close();
            // Closing also deletes the window, but not at once, so the event loop runs until the
            // pointer has turned null.
            QVERIFY(QTest::qWaitFor([&] { return settings.isNull(); }));
            QVERIFY(!app.settingsWindow());
            app.window()->commands()->action(u"Настройки…"_s)->trigger();
            QVERIFY(app.settingsWindow());
            // The new window opens at updates, the section stored last, and has visited nothing
            // else: the choice outlives a window, its pages do not.
            QCOMPARE(app.settingsWindow()->visited(), QSet<Section>{Section::updates});
        }
    }
};

} // namespace zuvex

QTEST_MAIN(zuvex::SettingsWindowTest)
#include "tst_settings_window.moc"
