/*
 * Exercises the sidebar's list of projects: its chips, names and filter as plain functions, and
 * the list widget against the console. ListFixture shows an empty list first; a test then adds
 * projects to the console's board and refreshes, and the cards arrive through the store. Clicks,
 * menus, prompts and simulated drags go the other way, as requests whose method and body are
 * compared before the cards are read again. Since replies take time, expected states are retried,
 * and a request that must not be sent is looked for after a short wait or a later request.
 */
#include "App/Kit/KeepFocus.h"
#include "App/Kit/KitLabel.h"
#include "App/Kit/NamePrompt.h"
#include "App/Kit/Note.h"
#include "App/Projects/ProjectCard.h"
#include "App/Projects/ProjectsList.h"
#include "App/Projects/ProjectsListLogic.h"
#include "NavigatorFixture.h"
#include "ZuvexCore/Live/SessionController.h"
#include "support/Ink.h"
#include "support/Keyboard.h"
#include "support/LookScope.h"
#include "support/Shots.h"

#include <QLineEdit>
#include <QMenu>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QVBoxLayout>

#include <algorithm>

// Lets the types travel through the QVariants behind QTest::addColumn and QFETCH. The macro has to
// stand outside any namespace, which is why it comes before zuvex opens and spells the names out.
Q_DECLARE_METATYPE(zuvex::RelayProject)
Q_DECLARE_METATYPE(zuvex::ProjectsListLogic::ChipSpec)

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

using Chip_ = ProjectsListLogic::ChipSpec;

// Varies just the fields the chips are made from; id and name are fixed because the chips do not
// show them.
RelayProject projectWith(qint64 sessions, std::optional<QString> branch, bool dirty, qint64 active)
{
    RelayProject p;
    p.id = u"p"_s;
    p.name = u"П"_s;
    p.sessionCount = sessions;
    p.branch = std::move(branch);
    p.isDirty = dirty;
    p.activeSessionCount = active;
    return p;
}

// Owns a visible list above the store and workspace of its base. The list exists before a test
// adds projects, so its cards come from a refresh and never from construction.
struct ListFixture : test::NavigatorFixture
{
    explicit ListFixture(bool dark = true)
    {
        list = std::make_unique<ProjectsList>(store.get(), workspace.get());
        // The look is switched with the list already built, so the widget has to take up the new
        // colours in place.
        test::useLook(dark ? Appearance::dark : Appearance::light);
        list->resize(300, 640);
        list->show();
    }
    // The list uses the store and workspace of the base class and has to be gone before they are.
    ~ListFixture() { list.reset(); }

    // Names of the cards in work, in list order; archived projects are not among them.
    QStringList shownNames() const
    {
        QStringList out;
        for (ProjectCard* c : list->cardsInWork())
            out << c->shownName();
        return out;
    }
    // Finds cards that have been built, and no others: the result is null for a project on the
    // closed shelf or one not yet scrolled into view, even though the store knows it.
    ProjectCard* card(const QString& id) const
    {
        for (ProjectCard* c : list->cardsInWork() + list->archivedCards())
            if (c->project().id == id)
                return c;
        return nullptr;
    }
    //! Opens the card's menu and picks the item.
    bool pick(const QString& id, const QString& item)
    {
        ProjectCard* c = card(id);
        if (!c)
            return false;
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10), c->mapToGlobal(QPoint(10, 10)));
        QApplication::sendEvent(c, &event);
        // False here means that the card opened no menu; false at the end means that the menu
        // lacks the item. Callers wrap the call in QVERIFY to tell either from a successful pick.
        QMenu* menu = list->findChild<QMenu*>(u"projectMenu"_s);
        if (!menu)
            return false;
        for (QAction* a : menu->actions())
            if (a->text() == item) {
                a->trigger();
                menu->close();
                return true;
            }
        return false;
    }
    // Null until a menu item or the new-project button has opened a prompt.
    NamePrompt* prompt() const { return list->findChild<NamePrompt*>(); }
    void answer(const QString& text)
    {
        NamePrompt* p = prompt();
        QVERIFY(p);
        // The selection is replaced by the insert, so the name offered for editing does not end up
        // in the answer.
        p->field()->selectAll();
        p->field()->insert(text); // as typed: the key clicks of the test library are Latin only
        QTest::mouseClick(p->findChild<QPushButton*>(u"confirmButton"_s), Qt::LeftButton);
    }

    // A test may lend the list to a window's layout, but has to take it out again before that
    // window is destroyed, or both would delete it.
    std::unique_ptr<ProjectsList> list;
};

} // namespace

// Each test against the console builds a fresh ListFixture. The drag runner belongs to the
// Reorderable class and refers to local variables of the test that set it, so it is set again
// before a drag starts.
class TestProjectsList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cardChips_data()
    {
        QTest::addColumn<RelayProject>("project");
        QTest::addColumn<int>("waiting");
        QTest::addColumn<QList<Chip_>>("expected");
        using T = Chip::Tone;
        // Changes in the working copy are shown as part of the branch chip, so without a branch
        // they leave no trace. The number of chats appears even at 0.
        QTest::newRow("no chats, no branch, dirty") << projectWith(0, std::nullopt, true, 0) << 0
                                                    << QList<Chip_>{{u"0 чат."_s, T::plain}};
        // The chips for working and waiting chats are left out at 0, while a clean branch shows
        // its bare name.
        QTest::newRow("clean branch") << projectWith(3, u"main"_s, false, 0) << 0
                                      << QList<Chip_>{{u"3 чат."_s, T::plain}, {u"main"_s, T::plain}};
        // The order is fixed: chats, branch, working, waiting. Other tests lean on it when they
        // read first() for the number of chats and last() for the waiting ones.
        QTest::newRow("all four") << projectWith(12, u"feature/вход"_s, true, 2) << 1
                                  << QList<Chip_>{{u"12 чат."_s, T::plain},
                                                  {u"feature/вход · правки"_s, T::plain},
                                                  {u"работает 2"_s, T::ok},
                                                  {u"ждёт вас 1"_s, T::accent}};
    }
    void cardChips()
    {
        QFETCH(RelayProject, project);
        QFETCH(int, waiting);
        QFETCH(QList<Chip_>, expected);
        QCOMPARE(ProjectsListLogic::chips(project, waiting), expected);
    }

    void prompts_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("rename"); // null: nothing sent
        QTest::addColumn<QString>("created");
        // The two functions trim differently: a rename loses the line break at the end, a new
        // project's name loses spaces and tabs and keeps it.
        QTest::newRow("spaces and line breaks around") << u"  Новое имя\n"_s << u"Старое"_s << u"Новое имя"_s
                                                       << u"Новое имя\n"_s;
        // An unchanged name is nothing to rename, but a perfectly good name for a new project.
        QTest::newRow("unchanged") << u"Старое"_s << u"Старое"_s << QString() << u"Старое"_s;
        QTest::newRow("unchanged with spaces") << u" Старое "_s << u"Старое"_s << QString() << u"Старое"_s;
        // For a rename nothing is left. For a new project " \t\n" becomes "\n": the space and the
        // tab go, the line break stays.
        QTest::newRow("white space only") << u" \t\n"_s << u"Старое"_s << QString() << u"\n"_s;
    }
    void prompts()
    {
        QFETCH(QString, typed);
        QFETCH(QString, current);
        QFETCH(QString, rename);
        QFETCH(QString, created);
        QCOMPARE(ProjectsListLogic::renameTo(typed, current).value_or(QString()), rename);
        // QCOMPARE treats a null string and an empty one as equal, so the comparison above would
        // let an empty name pass for "nothing to send"; has_value tells them apart.
        QCOMPARE(ProjectsListLogic::renameTo(typed, current).has_value(), !rename.isNull());
        QCOMPARE(ProjectsListLogic::newProjectName(typed), created);
    }

    // A prompt's message wraps to the prompt's width and shows whole: every line within the label,
    // the label within the dialog.
    void promptMessagesShowWhole_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::newRow("new project") << u"Новый проект"_s
                                     << u"Папка заведётся в рабочем каталоге сервера. Название может быть любым — путь "
                                        u"соберётся из него латиницей."_s;
        QTest::newRow("rename project") << u"Переименовать проект"_s
                                        << u"Меняется только название в списках — папка на сервере остаётся прежней."_s;
        QTest::newRow("rename chat") << u"Переименовать разговор"_s
                                     << u"Имя увидят и приложение, и кабинет в браузере, и редактор на сервере."_s;
    }
    void promptMessagesShowWhole()
    {
        QFETCH(QString, title);
        QFETCH(QString, message);
        QWidget window;
        window.resize(900, 600);
        window.show();
        auto* prompt = new NamePrompt(title, QString(), u"Сохранить"_s, message, &window);
        prompt->open();
        QVERIFY(QTest::qWaitForWindowExposed(prompt));
        KitLabel* shown = nullptr;
        // The label is found by its text, since the prompt holds others, such as the one for its
        // title.
        for (KitLabel* label : prompt->findChildren<KitLabel*>())
            if (label->text() == message)
                shown = label;
        QVERIFY(shown);
        const QStringList lines = shown->shownLines(shown->contentsRect().width());
        // A message that fits on one line would say nothing about wrapping, so at least two lines
        // are demanded.
        QVERIFY2(lines.size() >= 2, qPrintable(lines.join(u'|')));
        // The lines joined again must give the whole message; a dropped word or an ellipsis would
        // break the equality. simplified() evens out the spaces lost or added at the breaks.
        QCOMPARE(lines.join(u' ').simplified(), message.simplified());
        QVERIFY(shown->height() >= shown->heightForWidth(shown->width()));
        // A geometry is given in the coordinates of the parent, so these two comparisons hold as
        // long as the label and the field are direct children of the prompt.
        QVERIFY(prompt->rect().contains(shown->geometry()));
        QVERIFY(shown->geometry().bottom() < prompt->field()->geometry().top());
        // Each row saves a picture under its own name: "new project" becomes
        // name-prompt-new-project.
        test::saveShot(prompt, u"name-prompt-"_s + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'));
        prompt->close();
    }

    // Works on three projects that differ in name, with b archived, so an empty query splits them
    // into two in work and one on the shelf.
    void queryFilters()
    {
        RelayProject a = projectWith(0, {}, false, 0);
        a.id = u"a"_s;
        a.name = u"Зувекс Клиент"_s;
        RelayProject b = a;
        b.id = u"b"_s;
        b.name = u"Заметки"_s;
        b.archived = true;
        RelayProject c = a;
        c.id = u"c"_s;
        c.name = u"Сайт"_s;
        const auto all = ProjectsListLogic::sections({a, b, c}, QString());
        QCOMPARE(all.inWork.size(), 2);
        QCOMPARE(all.archived.size(), 1);
        // The query is trimmed and compared without regard to case: " \tзу " finds "Зувекс Клиент"
        // and neither of the others.
        const auto some = ProjectsListLogic::sections({a, b, c}, u" \tзу "_s);
        QCOMPARE(some.inWork.size(), 1);
        QCOMPARE(some.inWork.first().id, u"a"_s);
        QCOMPARE(some.archived.size(), 0);
        // A single space is enough to turn reordering off, as the text is not trimmed for this
        // question.
        QVERIFY(!ProjectsListLogic::reorderEnabled(u" "_s));
    }

    void openTabOutlinesTheCard()
    {
        Workspace::Tab tab;
        tab.id = u"s"_s;
        tab.projectId = u"a"_s;
        QVERIFY(ProjectsListLogic::hasOpenTab(u"a"_s, {tab}));
        QVERIFY(!ProjectsListLogic::hasOpenTab(u"b"_s, {tab}));
        // No controller is given to the tab, and it counts as open but not as waiting.
        QCOMPARE(ProjectsListLogic::waitingTabs(u"a"_s, {tab}), 0);
    }

    // ---- against the console

    void listsTheConsolesProjects()
    {
        ListFixture f;
        f.addProject(u"zuvex"_s, u"Зувекс: клиент консоли для владельца сервера с агентами"_s);
        f.addProject(u"site"_s, u"Сайт"_s);
        // The last argument archives the project: it is missing from the names below and makes the
        // shelf's count 1.
        f.addProject(u"old"_s, u"Старое"_s, true);
        f.refresh();
        QTRY_COMPARE(f.shownNames(), QStringList({u"Зувекс: клиент консоли для владельца сервера с агентами"_s,
                                                  u"Сайт"_s}));
        QCOMPARE(f.list->findChild<KitLabel*>(u"shelfCount"_s)->text(), u"1"_s);
        // The closed shelf has a number but no cards; they are made when it opens.
        QVERIFY(f.list->archivedCards().isEmpty());
        QCOMPARE(f.card(u"zuvex"_s)->chips().first().text, u"0 чат."_s);

        QSignalSpy pushed(f.list.get(), &ProjectsList::routePushed);
        QTest::mouseClick(f.card(u"site"_s), Qt::LeftButton);
        QCOMPARE(pushed.size(), 1);
        QCOMPARE(pushed.first().first().value<ProjectRoute>(), ProjectRoute::project(u"site"_s));

        QTest::mouseClick(f.list->shelfHeader(), Qt::LeftButton);
        QTRY_COMPARE(f.list->archivedCards().size(), 1);
        QVERIFY(!f.list->findChild<Note*>(u"emptyShelfNote"_s)->isVisible());
    }

    // A name of a megabyte shows as one cut line and asks for no more room than the sidebar's column.
    void hugeNameStaysInItsColumn()
    {
        ListFixture f;
        QString huge;
        huge.reserve(1 << 20);
        // Stops at the first whole repetition past the limit, so the text ends in a full phrase.
        while (huge.size() < (1 << 20))
            huge += u"Очень длинное название проекта "_s;
        f.addProject(u"big"_s, huge);
        f.addProject(u"site"_s, u"Сайт"_s);
        f.refresh();
        QTRY_COMPARE(f.list->cardsInWork().size(), qsizetype(2));
        // The hints must not grow with the text, or the layout around the list would widen the
        // column for one long name.
        QVERIFY(f.list->sizeHint().width() <= 380);
        QVERIFY(f.list->minimumSizeHint().width() <= 260);
        ProjectCard* card = f.card(u"big"_s);
        QTRY_VERIFY(card->width() > 0);
        QVERIFY(card->width() <= f.list->viewport()->width());
        auto* name = card->findChild<KitLabel*>(u"projectName"_s);
        QVERIFY(name);
        const QStringList shown = name->shownLines(name->contentsRect().width());
        QCOMPARE(shown.size(), 1);
        QVERIFY(shown.first().endsWith(u'…'));
        // With the ellipsis taken off, what is left has to be the start of the name: the cut is at
        // the end, not in the middle.
        QVERIFY(huge.startsWith(shown.first().chopped(1).trimmed()));
    }

    // The shelf opens and closes in a spring: its body passes through heights in between.
    void shelfMovesInASpring()
    {
        ListFixture f;
        f.addProject(u"a"_s, u"Старое"_s, true);
        f.addProject(u"b"_s, u"Совсем старое"_s, true);
        f.refresh();
        QTRY_COMPARE(f.list->findChild<KitLabel*>(u"shelfCount"_s)->text(), u"2"_s);
        auto* body = f.list->findChild<QWidget*>(u"shelfBody"_s);
        // Closed means a height of 0 and not a hidden widget, so the motion has something to grow
        // from.
        QCOMPARE(body->height(), 0);
        for (bool open : {true, false}) {
            QList<int> heights;
            // The animation may belong to the body or to the list, so the body is searched first.
            auto* motion = body->findChild<QPropertyAnimation*>() ? body->findChild<QPropertyAnimation*>()
                                                                  : f.list->findChild<QPropertyAnimation*>();
            QVERIFY(motion);
            // The lambda writes to a list that lives for one pass of the loop, so the connection
            // is cut before the pass ends.
            const QMetaObject::Connection watch = connect(motion, &QVariantAnimation::valueChanged, this,
                                                          [&heights](const QVariant& v) { heights.append(v.toInt()); });
            f.list->toggleShelf();
            QCOMPARE(f.list->archivedCards().size(), 2); // in place at once, shown as the body grows
            QTRY_COMPARE(motion->state(), QAbstractAnimation::Stopped);
            disconnect(watch);
            QCoreApplication::processEvents();
            // Closed, the cards are gone and full is 0; open, it is the height the body came to
            // rest at.
            const int full = f.list->archivedCards().isEmpty() ? 0 : body->height();
            QVERIFY(open ? full > 60 : body->height() == 0);
            // While closing, the height to compare with is no longer on screen, so the greatest
            // one recorded takes its place.
            const int top = open ? full : *std::max_element(heights.begin(), heights.end());
            QVERIFY(top > 60);
            // A body that jumped would report just its two ends. One height strictly between 0 and
            // top is proof of movement.
            QVERIFY(std::any_of(heights.begin(), heights.end(), [top](int h) { return h > 0 && h < top; }));
            QCOMPARE(f.list->archivedCards().size(), open ? 2 : 0);
        }
    }

    // A click opens a card and leaves no focus mark; the keyboard's focus mark is a neutral ring,
    // never the accent of an open tab's outline or of the shelf's drop border.
    void keyboardFocusHasALookOfItsOwn()
    {
        ListFixture f;
        f.addProject(u"zuvex"_s, u"Зувекс"_s);
        f.refresh();
        QTRY_VERIFY(f.card(u"zuvex"_s));
        NavCard* card = f.card(u"zuvex"_s);
        f.list->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.list.get()));
        QTest::mouseClick(card, Qt::LeftButton);
        // A click must leave the card without focus; only then can the ring drawn below be laid to
        // the keyboard.
        QVERIFY(!card->hasFocus());
        card->setFocus(Qt::TabFocusReason);
        QVERIFY(card->hasFocus());
        QImage focused(card->size(), QImage::Format_ARGB32);
        focused.fill(Qt::transparent);
        // Empty render flags leave out the window's background and the child widgets, so the image
        // holds what the card itself paints on transparency.
        card->render(&focused, QPoint(), QRegion(), QWidget::RenderFlags());
        const QColor accent = Theme::tokens().accent;
        int ring = 0;
        // Reads one row of pixels just inside the top edge and keeps clear of both ends. The
        // accent is tolerated where it is nearly transparent, with an alpha below 40.
        for (int x = 14; x < focused.width() - 14; ++x) {
            const QColor edge = QColor::fromRgba(focused.pixel(x, 1));
            QVERIFY2(!test::sameInk(edge, accent) || edge.alpha() < 40, qPrintable(edge.name()));
            // Adds 1 for each clearly visible pixel whose red, green and blue lie within 12 of
            // each other, in other words a grey one.
            ring += edge.alpha() > 60 && std::abs(edge.red() - edge.green()) < 12 && std::abs(edge.green() - edge.blue()) < 12;
        }
        QVERIFY(ring > 10);
    }

    // Cards come after the controls the list was built with: Tab must still reach them where they
    // stand, between what precedes the list in the window and "Новый проект", with no stop on the
    // list itself, which would show nothing.
    void tabReachesTheCardsInReadingOrder()
    {
        ListFixture f;
        QWidget window;
        // Installed on the application, the filter also sees cards that are made after the window
        // is up.
        TabFollowsLayout follow;
        qApp->installEventFilter(&follow);
        auto* row = new QVBoxLayout(&window);
        auto* before = new QPushButton(u"до"_s);
        auto* after = new QPushButton(u"после"_s);
        row->addWidget(before);
        // The layout makes the window the parent of the list, and the window is destroyed before
        // the fixture. The last line of the test undoes it.
        row->addWidget(f.list.get());
        row->addWidget(after);
        window.resize(320, 760);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // The projects are added with the window already shown, so their cards are younger than
        // the button "после" and would come after it if Tab went by age.
        f.addProject(u"a"_s, u"Первый"_s);
        f.addProject(u"b"_s, u"Второй"_s);
        f.refresh();
        QTRY_COMPARE(f.list->cardsInWork().size(), 2);
        before->setFocus(Qt::TabFocusReason);
        const QList<QWidget*> walk = test::tabWalk(&window);
        QVERIFY(!walk.contains(f.list.get()));
        // Entry 0 is the button the walk started from, so the cards take places 1 and 2 in the
        // order of the list.
        QCOMPARE(walk.value(1), f.card(u"a"_s));
        QCOMPARE(walk.value(2), f.card(u"b"_s));
        QCOMPARE(walk.last(), after);
        QVERIFY2(test::readingOrderFault(walk).isEmpty(), qPrintable(test::readingOrderFault(walk)));
        f.list->setParent(nullptr); // the fixture owns it
    }

    void emptyListKeepsItsFrame()
    {
        ListFixture f;
        f.refresh();
        QVERIFY(f.list->cardsInWork().isEmpty());
        QCOMPARE(f.list->findChild<KitLabel*>(u"shelfCount"_s)->text(), u"0"_s);
        // With no projects the button, the shelf and its count of 0 remain, and the note appears
        // once the shelf is opened.
        QVERIFY(f.list->findChild<NavCard*>(u"newProjectButton"_s)->isVisible());
        QTest::mouseClick(f.list->shelfHeader(), Qt::LeftButton);
        QVERIFY(f.list->findChild<Note*>(u"emptyShelfNote"_s)->isVisible());
    }

    void createsAProject()
    {
        ListFixture f;
        f.refresh();
        QTest::mouseClick(f.list->findChild<NavCard*>(u"newProjectButton"_s), Qt::LeftButton);
        QVERIFY(f.prompt());
        QCOMPARE(f.prompt()->windowTitle(), u"Новый проект"_s);
        QVERIFY(f.prompt()->field()->text().isEmpty());
        f.answer(u"  Мой сайт  "_s);
        // The folder is named in Latin letters, the project keeps the typed name.
        QVERIFY(f.waitFor("PATCH", u"/api/projects/moy-sayt/rename"_s));
        // Creation takes two requests: a POST with the name for the folder, where "Мой сайт"
        // becomes "moy-sayt", then a rename of that project to the typed text without its outer
        // spaces. Having seen the rename, the test can rely on the POST being recorded.
        QCOMPARE(f.requestsTo("POST", u"/api/projects"_s).first().json().toObject().value("name"_L1).toString(),
                 u"moy-sayt"_s);
        QTRY_COMPARE(f.shownNames(), QStringList{u"Мой сайт"_s});
    }

    void renamesAndArchivesThroughTheMenu()
    {
        ListFixture f;
        f.addProject(u"a"_s, u"Первый"_s);
        f.addProject(u"b"_s, u"Второй"_s);
        f.refresh();
        QTRY_COMPARE(f.shownNames().size(), 2);

        QVERIFY(f.pick(u"a"_s, u"Переименовать…"_s));
        QVERIFY(f.prompt());
        // A rename starts from the current name, whereas the prompt for a new project starts
        // empty.
        QCOMPARE(f.prompt()->field()->text(), u"Первый"_s);
        f.answer(u" Первый \n"_s); // unchanged: nothing goes out
        // Gives a mistaken request time to go out, since its absence cannot be waited for.
        QTest::qWait(20);
        QVERIFY(f.requestsTo("PATCH", u"/api/projects/a/rename"_s).isEmpty());
        QVERIFY(f.pick(u"a"_s, u"Переименовать…"_s));
        f.answer(u"  Главный  "_s);
        QVERIFY(f.waitFor("PATCH", u"/api/projects/a/rename"_s));
        QCOMPARE(f.requestsTo("PATCH", u"/api/projects/a/rename"_s).first().json().toObject(),
                 (QJsonObject{{"name"_L1, u"Главный"_s}}));
        QTRY_COMPARE(f.shownNames(), QStringList({u"Главный"_s, u"Второй"_s}));

        QVERIFY(f.pick(u"b"_s, u"Убрать в архив"_s));
        QTRY_COMPARE(f.shownNames(), QStringList{u"Главный"_s});
        QCOMPARE(f.list->findChild<KitLabel*>(u"shelfCount"_s)->text(), u"1"_s);
        QTest::mouseClick(f.list->shelfHeader(), Qt::LeftButton);
        // The shelf has to be open before the next pick, because card() finds archived projects
        // only by their built cards.
        QTRY_COMPARE(f.list->archivedCards().size(), 1);
        QVERIFY(f.pick(u"b"_s, u"Вернуть в работу"_s));
        // Back from the archive, the project stands where it was, after the first.
        QTRY_COMPARE(f.shownNames(), QStringList({u"Главный"_s, u"Второй"_s}));
        // The archive route was used twice, first to put the project away; last() takes the
        // request that brought it back.
        QCOMPARE(f.requestsTo("PATCH", u"/api/projects/b/archive"_s).last().json().toObject(),
                 (QJsonObject{{"archived"_L1, false}}));
    }

    void openChatsOutlineAndWaitingCounts_data()
    {
        QTest::addColumn<qint64>("upTo"); // how much of the scripted chat's log the console holds
        // A negative value leaves the console's log as it is, and the chat then waits on a
        // question.
        QTest::newRow("a question") << qint64(-1);
        QTest::newRow("a permission") << console::ScriptedChat::permissionRequestSeq;
    }
    void openChatsOutlineAndWaitingCounts()
    {
        QFETCH(qint64, upTo);
        ListFixture f;
        // For the permission case the session is emptied and given the first upTo events again,
        // indexes 0 to upTo - 1. The log then stops at the request for permission, before the
        // question comes up.
        if (upTo > 0) {
            f.console.resetSession(console::ScriptedChat::sessionId);
            const QList<QJsonObject> log = console::ScriptedChat::eventLog();
            for (qint64 i = 0; i < upTo; ++i)
                f.console.appendEvent(console::ScriptedChat::sessionId, log[i]);
        }
        f.addProject(console::ScriptedChat::projectId, u"Зувекс"_s);
        f.addProject(u"site"_s, u"Сайт"_s);
        f.refresh();
        test::await(f.workspace->restore());
        // Two open chats of the project: the scripted one stops at a question to the owner.
        QVERIFY(test::await(f.workspace->openSession(console::ScriptedChat::sessionId)));
        // A second, new chat of the same project waits for nothing. The chip must say 1 although
        // two tabs are open, so it counts waiting chats and not tabs.
        const std::optional<RelaySession> fresh = test::await(f.store->createSession(console::ScriptedChat::projectId));
        QVERIFY(fresh);
        f.workspace->openTab(*fresh, u"Зувекс"_s);
        // The waiting chip is the last one when there is one. The card is looked up anew at each
        // try, as the updates come in while the loop runs.
        QTRY_VERIFY(f.card(console::ScriptedChat::projectId)->chips().last().text == u"ждёт вас 1"_s);
        QCOMPARE(f.card(console::ScriptedChat::projectId)->chips().last().tone, Chip::Tone::accent);
        QVERIFY(f.card(console::ScriptedChat::projectId)->selected());
        QVERIFY(!f.card(u"site"_s)->selected());
        if (upTo > 0) {
            const Workspace::Tab* tab = f.workspace->tab(console::ScriptedChat::sessionId);
            // A permission alone is enough for the chip: no question is pending in this case.
            QVERIFY(tab && !tab->controller->pendingQuestion());
            QCOMPARE(tab->controller->pendingPermissions().size(), 1);
            return;
        }
        // Answered: the chip goes as soon as the question does.
        const Workspace::Tab* tab = f.workspace->tab(console::ScriptedChat::sessionId);
        QVERIFY(tab && tab->controller->pendingQuestion());
        // The answer is started and not awaited; the retries below keep the event loop going while
        // it is sent, and watch the chip meanwhile.
        QCoro::Task<void> answer = tab->controller->answerQuestion(*tab->controller->pendingQuestion(), u"Да"_s);
        Q_UNUSED(answer);
        QTRY_VERIFY(f.card(console::ScriptedChat::projectId)->chips().last().text != u"ждёт вас 1"_s);
        // The outline depends on the open tabs, not on whether they wait, so it outlasts the
        // answer.
        QVERIFY(f.card(console::ScriptedChat::projectId)->selected());
    }

    void failureShowsUnderTheListUntilARefresh()
    {
        ListFixture f;
        f.addProject(u"a"_s, u"Первый"_s);
        f.refresh();
        QTRY_COMPARE(f.shownNames().size(), 1);
        f.board->projects.clear(); // the console no longer knows it: the rename is refused
        // Calls the step behind the prompt directly, with a project the store still holds and the
        // console has lost.
        f.list->saveRename(f.store->projects().first(), u"Другое"_s);
        QTRY_VERIFY(!f.list->errorText().isEmpty());
        // A refused rename must not leave the new name on the card.
        QCOMPARE(f.shownNames(), QStringList{u"Первый"_s});
        const QList<ProjectCard*> shown = f.list->cardsInWork();
        // Pointers and the number of writes are both kept: the same cards could have been filled
        // again, which the pointers alone would not show.
        const int writes = f.list->cardWrites();
        f.addProject(u"a"_s, u"Первый"_s);
        f.refresh();
        QTRY_VERIFY(f.list->errorText().isEmpty());
        // The list came back unchanged: its cards are the ones already there, given nothing new.
        QCOMPARE(f.list->cardsInWork(), shown);
        QCOMPARE(f.list->cardWrites(), writes);
    }

    // Many projects: the cards of the first screens are built at once, the others as they scroll
    // into view, while the scroll bar spans the whole list.
    void buildsCardsAsTheyScrollIntoView()
    {
        ListFixture f;
        constexpr int count = 300;
        for (int i = 0; i < count; ++i)
            f.addProject(u"p%1"_s.arg(i), u"Проект %1"_s.arg(i));
        f.refresh();
        QTRY_VERIFY(!f.list->cardsInWork().isEmpty());
        const qsizetype first = f.list->cardsInWork().size();
        // Fewer than 100 of the 300 cards may exist before any scrolling.
        QVERIFY2(first < count / 3, qPrintable(QString::number(first)));
        QCOMPARE(f.list->cardWrites(), first);
        QScrollBar* bar = f.list->verticalScrollBar();
        // More than 6000 pixels of range cannot come from the cards built so far; the bar already
        // allows for those still to be made.
        QVERIFY(bar->maximum() > 100 * 60);
        const QPoint shelf = f.list->shelfHeader()->mapTo(f.list->widget(), QPoint());
        // Each try scrolls again, because building cards can move the end of the range.
        // QTRY_COMPARE evaluates the call anew until all 300 are there.
        auto scrolledToEnd = [&] {
            bar->setValue(bar->maximum());
            return f.list->cardsInWork().size();
        };
        QTRY_COMPARE(scrolledToEnd(), qsizetype(count));
        QStringList ids, inOrder;
        for (ProjectCard* card : f.list->cardsInWork())
            ids.append(card->project().id);
        for (int i = 0; i < count; ++i)
            inOrder.append(u"p%1"_s.arg(i));
        // Cards made at different times must still stand in the order of the projects.
        QCOMPARE(ids, inOrder);
        // One write for each card in all: scrolling adds cards and does not refill those already
        // there.
        QCOMPARE(f.list->cardWrites(), count);
        // The room kept for the cards was about what they took.
        const int moved = f.list->shelfHeader()->mapTo(f.list->widget(), QPoint()).y() - shelf.y();
        // The shelf lies below the cards, so its shift is the error in the room set aside for
        // them; less than a quarter of its earlier position is accepted.
        QVERIFY2(std::abs(moved) < shelf.y() / 4, qPrintable(QString::number(moved)));
    }

    void reordersByDrag()
    {
        ListFixture f;
        f.addProject(u"a"_s, u"Первый"_s);
        f.addProject(u"b"_s, u"Второй"_s);
        f.addProject(u"c"_s, u"Третий"_s);
        f.refresh();
        QTRY_COMPARE(f.list->cardsInWork().size(), 3);
        QCoreApplication::processEvents();

        ProjectCard* first = f.card(u"a"_s);
        bool dropped = false;
        std::optional<double> opacityDuring;
        QString dragText;
        std::optional<ReorderMarker> lower;
        std::optional<ReorderMarker> upper;
        // Runs within startDrag in place of the system's drag loop, which makes it the one moment
        // when the faded card and the marker can be read.
        Reorderable::setDragRunner([&](QDrag* drag) {
            opacityDuring = f.card(u"c"_s)->findChild<Reorderable*>()->opacity();
            dragText = drag->mimeData()->text();
            // The last argument false hovers without dropping. Two pixels above the bottom gives a
            // marker after "a", 5 pixels from the top one before it.
            test::dragOver(first, drag->mimeData(), QPoint(10, first->height() - 2), false);
            lower = first->findChild<Reorderable*>()->shownMarker();
            test::dragOver(first, drag->mimeData(), QPoint(10, 5), false);
            upper = first->findChild<Reorderable*>()->shownMarker();
            dropped = test::dragOver(first, drag->mimeData(), QPoint(10, 5)); // upper half
            return dropped ? Qt::MoveAction : Qt::IgnoreAction;
        });
        test::startDrag(f.card(u"c"_s));
        QVERIFY(dropped);
        QCOMPARE(dragText, u"project:c"_s);
        // The marker line follows the pointer's half of the card.
        QCOMPARE(lower, (ReorderMarker{u"a"_s, true}));
        QCOMPARE(upper, (ReorderMarker{u"a"_s, false}));
        QCOMPARE(opacityDuring, 0.4);
        // The cards move at once; the console gets the whole new order.
        QCOMPARE(f.storeOrder(), QStringList({u"c"_s, u"a"_s, u"b"_s}));
        QVERIFY(f.waitFor("PUT", u"/api/projects/order"_s));
        // Dropped on the upper half of "a", "c" goes before it: a, b, c becomes c, a, b, and the
        // request names all three projects.
        QCOMPARE(f.requestsTo("PUT", u"/api/projects/order"_s).first().json().toObject().value("order"_L1),
                 QJsonValue(QJsonArray{u"c"_s, u"a"_s, u"b"_s}));
        QTRY_COMPARE(f.shownNames(), QStringList({u"Третий"_s, u"Первый"_s, u"Второй"_s}));
        // Once the drag is over, neither the dragging state nor the marker may linger, or the
        // cards would go on showing them.
        QVERIFY(!f.list->reorderState()->dragging());
        QVERIFY(!f.list->reorderState()->marker());
    }

    void refusesWhatIsNotItsOwnDrag()
    {
        ListFixture f;
        f.addProject(u"a"_s, u"Первый"_s);
        f.addProject(u"b"_s, u"Второй"_s);
        f.refresh();
        QTRY_COMPARE(f.list->cardsInWork().size(), 2);

        // A drag that ends outside the list leaves nothing behind.
        Reorderable::setDragRunner([](QDrag*) { return Qt::IgnoreAction; });
        test::startDrag(f.card(u"b"_s));
        QVERIFY(!f.list->reorderState()->dragging());
        // The faded card is back to full opacity although nothing took the drop.
        QCOMPARE(f.card(u"b"_s)->findChild<Reorderable*>()->opacity(), 1.0);

        // Text dragged in from elsewhere, even naming a card of the list, is refused by the
        // cards and the shelf.
        QMimeData foreign;
        foreign.setText(u"project:b"_s);
        QVERIFY(!test::dragOver(f.card(u"a"_s), &foreign, QPoint(10, 40)));
        QVERIFY(!test::dragOver(f.list->shelfHeader(), &foreign, QPoint(10, 10)));
        // The same while a drag of the list runs: the foreign data is not the list's drag.
        bool tookForeign = true;
        // tookForeign starts out true, so the check below also fails if the runner was never
        // called.
        Reorderable::setDragRunner([&](QDrag*) {
            tookForeign = test::dragOver(f.card(u"a"_s), &foreign, QPoint(10, 40));
            return Qt::IgnoreAction;
        });
        test::startDrag(f.card(u"b"_s));
        QVERIFY(!tookForeign);
        QTest::qWait(20);
        QVERIFY(f.requestsTo("PUT", u"/api/projects/order"_s).isEmpty());
        QVERIFY(f.requestsTo("PATCH", u"/api/projects/b/archive"_s).isEmpty());
        // The order in the store is compared as well, because it changes at once on a drop, before
        // any request.
        QCOMPARE(f.storeOrder(), QStringList({u"a"_s, u"b"_s}));
    }

    void dropOnTheShelfArchives()
    {
        ListFixture f;
        f.addProject(u"a"_s, u"Первый"_s);
        f.addProject(u"b"_s, u"Второй"_s);
        f.refresh();
        QTRY_COMPARE(f.list->cardsInWork().size(), 2);
        bool over = false;
        bool took = false;
        Reorderable::setDragRunner([&](QDrag* drag) {
            // Hovers first without dropping, as the shelf's highlight can be seen only while the
            // pointer is over it; the drop after that clears it.
            test::dragOver(f.list->shelfHeader(), drag->mimeData(), QPoint(10, 10), false);
            over = f.list->overShelf();
            took = test::dragOver(f.list->shelfHeader(), drag->mimeData(), QPoint(10, 10));
            return Qt::MoveAction;
        });
        test::startDrag(f.card(u"a"_s));
        QVERIFY(over);
        QVERIFY(took);
        QVERIFY(!f.list->overShelf());
        QVERIFY(f.waitFor("PATCH", u"/api/projects/a/archive"_s));
        // Dropping on the shelf archives the project, and the card leaves the list after the
        // console has been told.
        QTRY_COMPARE(f.shownNames(), QStringList{u"Второй"_s});
        QCOMPARE(f.list->findChild<KitLabel*>(u"shelfCount"_s)->text(), u"1"_s);
    }

    void shots()
    {
        for (bool dark : {true, false}) {
            ListFixture f(dark);
            f.addProject(u"zuvex"_s, u"Зувекс: клиент консоли для владельца сервера с агентами"_s);
            // addProject takes no details such as the branch, so they are written into the last
            // project's JSON, and before the refresh that reads them.
            f.board->projects.last().project.insert("branch"_L1, u"feature/вход-с-паролем-с-пробелом"_s);
            f.board->projects.last().project.insert("isDirty"_L1, true);
            f.board->projects.last().project.insert("sessionCount"_L1, 14);
            f.board->projects.last().project.insert("activeSessionCount"_L1, 2);
            const char* names[] = {"Сайт студии", "Заметки по выпуску 2.4", "Инфраструктура и развёртывание",
                                   "Мобильное приложение", "Исследования", "Документация для клиентов"};
            int i = 0;
            for (const char* name : names) {
                // Only the sixth name, index 5, is archived. With the project above that makes the
                // six cards in work awaited below and one on the shelf.
                f.addProject(u"p"_s + QString::number(i), QString::fromUtf8(name), i == 5);
                // The numbers run from 0 to 15, and every second project gets a branch, so the
                // picture shows cards with different chips.
                f.board->projects.last().project.insert("sessionCount"_L1, i * 3);
                if (i % 2 == 0)
                    f.board->projects.last().project.insert("branch"_L1, u"main"_s);
                ++i;
            }
            f.refresh();
            QTRY_COMPARE(f.list->cardsInWork().size(), 6);
            // Opens the shelf so that the archived card is in the picture too.
            QTest::mouseClick(f.list->shelfHeader(), Qt::LeftButton);
            f.list->resize(300, 900);
            QTest::qWait(30);
            test::saveShot(f.list.get(), dark ? u"projects-list-dark"_s : u"projects-list-light"_s);
        }
    }
};

} // namespace zuvex

// Generates main() with a QApplication around the tests. The .moc follows because the Q_OBJECT
// class is defined here, and its generated code needs the full definition.
QTEST_MAIN(zuvex::TestProjectsList)
#include "tst_projects_list.moc"
