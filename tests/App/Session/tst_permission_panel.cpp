/*
 * Tests the permission cards in two layers. The text functions are checked alone from data tables,
 * then the panel is driven against a scripted console. A panel test builds a Fixture, calls
 * startLive(), pushes permission_request events, clicks buttons found by object name and compares
 * the bodies the console received. Card changes are checked straight after a click, while anything
 * that depends on the console uses the QTRY macros, which keep the event loop running. Layout
 * checks need fit() first, because the fixture starts with a height that is not meant to hold the
 * cards.
 */
#include "App/Kit/KitLabel.h"
#include "App/Kit/Theme.h"
#include "App/Session/PermissionCard.h"
#include "App/Session/PermissionPanel.h"
#include "App/Session/PermissionText.h"
#include "PanelFixture.h"
#include "ZuvexCore/Live/SessionController.h"
#include "ZuvexCore/Relay/UrlSession.h"
#include "ZuvexCore/Support/Clock.h"
#include "support/Shots.h"
#include "tools/console/HttpFault.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using zuvex::console::HttpFault;
using zuvex::console::Response;

namespace zuvex {

namespace {

const double kNow = test::chatNow;
// {id} is a route placeholder. The same string selects the recorded bodies in decisions() and the
// route a fault is set on, so both speak of the same requests.
const QString kDecisions = u"/api/sessions/{id}/permission"_s;

// Qt parses a JSON document only with an array or object at its root, so the text is wrapped in
// brackets and the first element taken: "null" is parsed as "[null]" and yields a null value. Text
// that does not parse gives an empty array, whose at(0) is undefined.
JSONValue jsonValue(const char* text)
{
    return json::decode<JSONValue>(QJsonDocument::fromJson(QByteArray("[") + text + "]").array().at(0));
}

QJsonObject request(const QString& id, const QString& name, QJsonObject input = {}, QJsonObject display = {})
{
    // Empty input and display are left out of the payload instead of being sent as {}, so a call
    // with just an id and a name, as for p-2 "Read", tests a request where those keys are absent.
    QJsonObject payload{{u"requestId"_s, id}, {u"name"_s, name}};
    if (!input.isEmpty())
        payload.insert(u"input"_s, input);
    if (!display.isEmpty())
        payload.insert(u"display"_s, display);
    return QJsonObject{{u"type"_s, u"permission_request"_s}, {u"payload"_s, payload}, {u"ts"_s, kNow}};
}

//! The permission panel on the scripted chat.
struct Fixture : test::PanelFixture<PermissionPanel>
{
    explicit Fixture(bool dark = true) : PanelFixture(dark, 720, 10) {}

    QList<QJsonValue> decisions() const { return bodiesTo(kDecisions); }
    QStringList titles() const
    {
        QStringList out;
        // The list follows the order of cards(), so comparing it checks the order and the number
        // of cards as well as their titles.
        for (PermissionCard* c : panel->cards())
            out.append(c->findChild<QLabel*>(u"permissionTitle"_s)->text());
        return out;
    }
    //! Keeps the width and takes the height the cards need at it.
    void fit()
    {
        // Two passes are needed: the first resize may rewrap a title or restack the buttons, which
        // changes the size hint the second resize reads. Events are processed around each resize
        // so that pending layout work is done before the hint is used.
        QCoreApplication::processEvents();
        panel->resize(panel->width(), panel->sizeHint().height());
        QCoreApplication::processEvents();
        panel->resize(panel->width(), panel->sizeHint().height());
        QCoreApplication::processEvents();
    }
};

QJsonObject decision(const QString& id, const QString& wire)
{
    // The whole expected body. JSON objects compare key by key, so an extra or missing field in
    // the posted decision fails the test too.
    return QJsonObject{{u"requestId"_s, id}, {u"decision"_s, wire}};
}

} // namespace

// Qt Test runs each private slot as a test, and a slot with the suffix _data supplies the rows for
// the slot it is named after, so a new case needs no registration.
class TestPermissionPanel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // ---- what a card says

    void title_data()
    {
        QTest::addColumn<QString>("toolName");
        QTest::addColumn<bool>("hasDisplay");
        QTest::addColumn<QString>("displayTitle");
        QTest::addColumn<QString>("displaySubtitle");
        QTest::addColumn<QString>("expected");
        // Without a display the tool name makes the title. With one, as in the next row, the
        // display's title and subtitle replace it and "Edit" does not appear.
        QTest::newRow("no display") << u"Bash"_s << false << QString() << QString() << u"Разрешить: Bash"_s;
        QTest::newRow("display") << u"Edit"_s << true << u"Изменить"_s << u"src/login.ts"_s
                                 << u"Разрешить: Изменить src/login.ts"_s;
        // The space that joins title and subtitle stays when the subtitle is empty, so the
        // expected text ends in a blank.
        QTest::newRow("display, empty subtitle") << u"Edit"_s << true << u"Изменить"_s << QString()
                                                 << u"Разрешить: Изменить "_s;
    }
    void title()
    {
        QFETCH(QString, toolName);
        QFETCH(bool, hasDisplay);
        QFETCH(QString, displayTitle);
        QFETCH(QString, displaySubtitle);
        QFETCH(QString, expected);
        PendingPermission p{u"r"_s, toolName, std::nullopt, {}, {}};
        if (hasDisplay)
            p.display = ToolDisplay{ToolKind::other, displayTitle, displaySubtitle};
        QCOMPARE(PermissionText::title(p), expected);
    }

    void inputLine_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        // A null input gives an empty line, the case in which the card hides its input box.
        QTest::newRow("none") << u"null"_s << QString();
        QTest::newRow("command") << uR"({"command":"npm test"})"_s << u"npm test"_s;
        // In the raw literal \n is still two characters. The JSON parser turns it into a line
        // break, so the command really has six lines.
        QTest::newRow("six lines kept") << uR"({"command":"1\n2\n3\n4\n5\n6"})"_s << u"1\n2\n3\n4\n5\n6"_s;
        // Eight lines go in and the first six come out, with no trailing line break and no mark
        // for the cut.
        QTest::newRow("seventh cut") << uR"({"command":"1\n2\n3\n4\n5\n6\n7\n8"})"_s << u"1\n2\n3\n4\n5\n6"_s;
    }
    void inputLine()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        const PendingPermission p{u"r"_s, u"Bash"_s, std::nullopt, jsonValue(input.toUtf8().constData()), {}};
        QCOMPARE(PermissionText::inputLine(p), expected);
    }

    void choices()
    {
        const QList<PermissionText::Choice>& c = PermissionText::choices();
        // The order is part of the check. The strings sent to the console are not covered here but
        // in allowReachesTheConsole, one row per button.
        QCOMPARE(c.size(), 3);
        QCOMPARE(c[0].text, u"Разрешить"_s);
        QCOMPARE(c[0].decision, PermissionDecision::allow);
        QCOMPARE(c[1].text, u"Разрешать такие в этом разговоре"_s);
        QCOMPARE(c[1].decision, PermissionDecision::allowAlways);
        QCOMPARE(c[2].text, u"Отклонить"_s);
        QCOMPARE(c[2].decision, PermissionDecision::deny);
    }

    // ---- the panel against the console

    void allowReachesTheConsole_data()
    {
        // "button" is the object name that findChild looks up, "wire" the decision string expected
        // in the posted body.
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("wire");
        QTest::newRow("allow") << u"allowButton"_s << u"allow"_s;
        QTest::newRow("allow always") << u"allowAlwaysButton"_s << u"allow_always"_s;
        QTest::newRow("deny") << u"denyButton"_s << u"deny"_s;
    }
    void allowReachesTheConsole()
    {
        QFETCH(QString, button);
        QFETCH(QString, wire);
        Fixture f;
        QVERIFY(f.startLive());
        QVERIFY(f.push(request(u"p-1"_s, u"Bash"_s, {{u"command"_s, u"npm test -- --grep вход"_s}})));
        QCOMPARE(f.panel->cards().size(), 1);
        QCOMPARE(f.titles(), QStringList{u"Разрешить: Bash"_s});
        auto* input = f.panel->cards().first()->findChild<QLabel*>(u"permissionInput"_s);
        QCOMPARE(input->text(), u"npm test -- --grep вход"_s);
        // isVisibleTo asks whether the label would show if the panel were shown, so it detects a
        // hidden input box whatever the state of the window.
        QVERIFY(input->isVisibleTo(f.panel.get()));

        QTest::mouseClick(f.panel->cards().first()->findChild<QPushButton*>(button), Qt::LeftButton);
        QVERIFY(f.panel->cards().isEmpty()); // gone at once, before the console answers
        QTRY_COMPARE(f.decisions(), QList<QJsonValue>{decision(u"p-1"_s, wire)});
        // The pushed request and the decision event bring the cursor to 2. Waiting for it makes
        // the next check meaningful: the card must still be gone after the console's own event has
        // been handled.
        QTRY_COMPARE(f.controller->feed()->cursor(), 2); // the console's decision event
        QVERIFY(f.panel->cards().isEmpty());
        QCOMPARE(f.controller->lastError(), std::nullopt);
    }

    void refusedDecisionPutsTheCardBack()
    {
        Fixture f;
        QVERIFY(f.startLive());
        QVERIFY(f.push(request(u"p-1"_s, u"Edit"_s, {{u"file_path"_s, u"src/login.ts"_s}},
                               {{u"kind"_s, u"edit"_s}, {u"title"_s, u"Изменить"_s}, {u"subtitle"_s, u"login.ts"_s}})));
        // The fault must be in place before the click. times(1) limits it to the first POST, so
        // the second click below gets through.
        f.console.addFault(HttpFault::route("POST", kDecisions).respond(Response::error(500, u"x"_s)).times(1));
        QTest::mouseClick(f.panel->cards().first()->findChild<QPushButton*>(u"allowButton"_s), Qt::LeftButton);
        QVERIFY(f.panel->cards().isEmpty());
        QTRY_VERIFY(f.controller->lastError().has_value());
        // The card is removed on the click and returns only after the refusal has come back, hence
        // the wait.
        QTRY_COMPARE(f.panel->cards().size(), 1);
        // The title is built from the display again, which shows that the card returns with its
        // full request and not just the id and tool name.
        QCOMPARE(f.titles(), QStringList{u"Разрешить: Изменить login.ts"_s});

        // The same card answers again, and this time the console takes it.
        QTest::mouseClick(f.panel->cards().first()->findChild<QPushButton*>(u"allowButton"_s), Qt::LeftButton);
        // The console records the refused body too, so the second attempt makes two.
        QTRY_COMPARE(f.decisions().size(), 2);
        QCOMPARE(f.decisions().last(), QJsonValue(decision(u"p-1"_s, u"allow"_s)));
        QTRY_COMPARE(f.controller->feed()->cursor(), 2); // the console's decision event
        QVERIFY(f.panel->cards().isEmpty());
    }

    void threeCardsInOrderAndTheMiddleDecided()
    {
        Fixture f;
        QVERIFY(f.startLive());
        QVERIFY(f.push(request(u"p-1"_s, u"Bash"_s, {{u"command"_s, u"ls"_s}})));
        QVERIFY(f.push(request(u"p-2"_s, u"Read"_s)));
        QVERIFY(f.push(request(u"p-3"_s, u"Write"_s, {{u"file_path"_s, u"a.txt"_s}, {u"content"_s, u"x"_s}})));
        QCOMPARE(f.titles(), (QStringList{u"Разрешить: Bash"_s, u"Разрешить: Read"_s, u"Разрешить: Write"_s}));
        // An empty summary shows no input box.
        QVERIFY(!f.panel->cards()[1]->findChild<QScrollArea*>(u"permissionInputScroll"_s)->isVisibleTo(f.panel.get()));
        QVERIFY(f.panel->cards()[0]->findChild<QScrollArea*>(u"permissionInputScroll"_s)->isVisibleTo(f.panel.get()));
        // Kept to compare addresses later: deciding another card must leave this widget in place,
        // not rebuild it.
        PermissionCard* first = f.panel->cards()[0];

        QTest::mouseClick(f.panel->cards()[1]->findChild<QPushButton*>(u"denyButton"_s), Qt::LeftButton);
        QCOMPARE(f.titles(), (QStringList{u"Разрешить: Bash"_s, u"Разрешить: Write"_s}));
        QCOMPARE(f.panel->cards()[0], first); // the others keep their cards
        // The list holds one entry, so the click on the middle card sent p-2 and nothing for its
        // neighbours.
        QTRY_COMPARE(f.decisions(), QList<QJsonValue>{decision(u"p-2"_s, u"deny"_s)});

        f.fit();
        test::saveShot(f.panel->window(), u"permission-panel-two-dark"_s);
    }

    void wideInputScrollsInsteadOfWrapping()
    {
        Fixture f;
        QVERIFY(f.startLive());
        // 60 times the five characters of "echo " is a 300 character line, too wide for the 720
        // wide panel.
        const QString wide = QString(u"echo "_s).repeated(60);
        QVERIFY(f.push(request(u"p-1"_s, u"Bash"_s, {{u"command"_s, wide + u"\n2\n3\n4\n5\n6\n7"_s}})));
        f.fit();
        PermissionCard* card = f.panel->cards().first();
        auto* scroll = card->findChild<QScrollArea*>(u"permissionInputScroll"_s);
        auto* input = card->findChild<QLabel*>(u"permissionInput"_s);
        // The command has seven lines, the wide one plus "2" to "7". Six are kept, and six lines
        // hold five line breaks.
        QCOMPARE(input->text().count(u'\n'), 5);
        // A label wider than its viewport proves that the line was not wrapped. The last check
        // then shows that this width stays inside the scroll area and does not stretch the card.
        QVERIFY(input->width() > scroll->viewport()->width());
        QCOMPARE(scroll->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QVERIFY(card->width() <= f.panel->width());
    }

    void narrowStacksTheButtons()
    {
        Fixture f;
        QVERIFY(f.startLive());
        QVERIFY(f.push(request(u"p-1"_s, u"Bash"_s, {{u"command"_s, u"npm run build"_s}})));
        f.fit();
        PermissionCard* card = f.panel->cards().first();
        QVERIFY(!card->stacked());
        // These pointers are used again after the panel is narrowed, so restacking has to move the
        // same buttons and not create new ones.
        auto* allow = card->findChild<QPushButton*>(u"allowButton"_s);
        auto* deny = card->findChild<QPushButton*>(u"denyButton"_s);
        // Centres are whole pixels, so buttons in one row may differ by one through rounding.
        QVERIFY(qAbs(allow->geometry().center().y() - deny->geometry().center().y()) <= 1);
        QVERIFY(allow->x() < deny->x());

        f.panel->resize(360, f.panel->height());
        f.fit();
        QVERIFY(card->stacked());
        // Moving the buttons may take another layout pass after the card reports itself stacked,
        // so this waits.
        QTRY_VERIFY(allow->y() < deny->y());
        QCOMPARE(allow->x(), deny->x());
        test::saveShot(f.panel->window(), u"permission-panel-narrow-dark"_s);
    }

    // A title of any length takes at most two lines, drawn whole inside the card from its top line
    // down: a long one ends in "…", nothing is clipped above or below.
    void longTitleShowsWhole_data()
    {
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("lines");
        QTest::newRow("short, wide") << u"login.ts"_s << 720 << 1;
        // The path ends in a blank before it is repeated, so the title can break between copies.
        QTest::newRow("long, narrow") << u"src/features/authentication/forms/login/validation/password-rules.ts "_s.repeated(3)
                                      << 360 << 2;
        // 19 characters repeated 20 times make 380 without a single blank, so the subtitle offers
        // no word boundary to wrap at.
        QTest::newRow("very long, wide") << QString(u"очень/длинный/путь/"_s).repeated(20) << 720 << 2;
    }
    void longTitleShowsWhole()
    {
        QFETCH(QString, subtitle);
        QFETCH(int, width);
        QFETCH(int, lines);
        Fixture f;
        QVERIFY(f.startLive());
        QVERIFY(f.push(request(u"p-1"_s, u"Edit"_s, {{u"file_path"_s, subtitle}},
                               {{u"kind"_s, u"edit"_s}, {u"title"_s, u"Изменить"_s}, {u"subtitle"_s, subtitle}})));
        f.panel->resize(width, f.panel->height());
        f.fit();
        PermissionCard* card = f.panel->cards().first();
        auto* title = card->findChild<KitLabel*>(u"permissionTitle"_s);
        QVERIFY(title);
        const QStringList shown = title->shownLines(title->contentsRect().width());
        QCOMPARE(shown.size(), lines);
        // Holds in both directions: two lines mean a cut title, one line an uncut one. A row whose
        // title fits exactly into two lines would fail here.
        QCOMPARE(shown.last().endsWith(u'…'), lines == 2);
        QVERIFY(title->height() >= int(QFontMetricsF(title->font()).lineSpacing() * lines));
        // The label's rectangle is mapped into card coordinates before the comparison, as its own
        // position is relative to its direct parent.
        const QRect inCard(title->mapTo(card, QPoint(0, 0)), title->size());
        QVERIFY(card->rect().contains(inCard));
        test::saveShot(f.panel->window(), u"permission-title-"_s + QString::number(width) + u"-"_s + QString::number(lines));
    }

    void ctrlReturnAllowsTheFirst()
    {
        Fixture f;
        QVERIFY(f.startLive());
        QVERIFY(f.push(request(u"p-1"_s, u"Bash"_s, {{u"command"_s, u"ls"_s}})));
        QVERIFY(f.push(request(u"p-2"_s, u"Read"_s)));
        f.panel->activateWindow();
        // Key handling depends on the window being active, so the key is sent only once that is
        // confirmed.
        QVERIFY(QTest::qWaitForWindowActive(f.panel.get()));
        QTest::keyClick(f.panel.get(), Qt::Key_Return, Qt::ControlModifier);
        // The key goes to the panel itself, with no button focused by the test, and p-1, the
        // oldest request, is the one decided.
        QCOMPARE(f.titles(), QStringList{u"Разрешить: Read"_s});
        QTRY_COMPARE(f.decisions(), QList<QJsonValue>{decision(u"p-1"_s, u"allow"_s)});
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
        Fixture f(dark);
        QVERIFY(f.startLive());
        QVERIFY(f.push(request(u"p-1"_s, u"Bash"_s,
                               {{u"command"_s, u"npm test -- --grep \"пароль с пробелом\" && git diff --stat src/auth/login.ts src/auth/form.ts"_s}},
                               {{u"kind"_s, u"bash"_s}, {u"title"_s, u"Выполнить"_s}, {u"subtitle"_s, u"npm test"_s}})));
        // This request has no display, so the two cards show both kinds of title in one picture.
        QVERIFY(f.push(request(u"p-2"_s, u"Edit"_s,
                               {{u"file_path"_s, u"src/auth/login.ts"_s}, {u"old_string"_s, u"password.trim()"_s},
                                {u"new_string"_s, u"password"_s}})));
        QCOMPARE(f.panel->cards().size(), 2);
        const QString suffix = dark ? u"dark"_s : u"light"_s;
        f.panel->resize(720, 10);
        f.fit();
        QVERIFY(!f.panel->cards().first()->stacked());
        test::saveShot(f.panel.get(), u"permission-panel-wide-"_s + suffix);
        f.panel->resize(380, 10);
        f.fit();
        // On failure the message prints the panel and card widths, which tells whether the resize
        // or the choice to stack went wrong.
        QVERIFY2(f.panel->cards().first()->stacked(), qPrintable(QString::number(f.panel->width()) + u' ' + QString::number(f.panel->cards().first()->width())));
        test::saveShot(f.panel.get(), u"permission-panel-small-"_s + suffix);
    }
};

} // namespace zuvex

// Creates the QApplication that widgets need and runs the slots. The .moc include after it is
// required because a Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(zuvex::TestPermissionPanel)
#include "tst_permission_panel.moc"
