/*
 * Checks scheduled prompts from their wording up to the settings window: pure text and form rules
 * first, then SchedulesState and ScheduleFormState on their own, then the section with its form
 * and delete alert. A fixture supplies projects, a console that records requests, and lookups for
 * rows and buttons. Data flows in a loop: a click or call sends a POST, the state reads the list
 * again, and the rows are rebuilt from that read. Tests therefore fill the console's schedules
 * before the read that should see them, and poll wherever a reply has to come through the event
 * loop.
 */
#include "App/Cabinet/ScheduleForm.h"
#include "App/Cabinet/ScheduleText.h"
#include "App/Cabinet/SchedulesSection.h"
#include "App/Kit/KitLabel.h"
#include "App/Kit/SectionPieces.h"
#include "App/Kit/Segmented.h"
#include "App/Kit/ZuvexButton.h"
#include "App/State/ScheduleFormState.h"
#include "App/Settings/SettingsWindow.h"
#include "App/Shell/SettingsSections.h"
#include "PlansFixture.h"
#include "support/Keyboard.h"
#include "support/Shots.h"
#include "tools/console/HttpFault.h"
#include "support/Ink.h"
#include "support/LookScope.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QJsonArray>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTimeEdit>

// Lets a Schedule be carried in a QVariant, as the data column of whenText needs. The macro
// belongs outside any namespace, so it stands before zuvex is opened.
Q_DECLARE_METATYPE(zuvex::Schedule)

using namespace Qt::StringLiterals;
using zuvex::console::HttpFault;
using zuvex::console::Response;
using zuvex::console::ScheduleBoard;

namespace zuvex {

namespace {

// One path serves both reading the list (GET) and creating a schedule (POST). Switching and
// deleting both go by POST to the update path and differ only in the body.
const QString listPath = u"/api/old/schedules"_s;
const QString updatePath = u"/api/old/schedules/update"_s;

// Fixes id, project, prompt and the enabled flag, since the timing text under test depends only on
// kind, time and minutes.
Schedule schedule(const QString& kind, std::optional<QString> time, std::optional<qint64> minutes)
{
    return Schedule{u"s-1"_s, u"Зувекс"_s, u"Сводка"_s, kind, std::move(time), minutes, true};
}

// A section on top of a store with three projects, the first one archived. The order matters:
// "Зувекс" is the first active project, so it is what forms preselect and what request bodies are
// expected to name.
struct SchedulesFixture : test::PlansFixture
{
    explicit SchedulesFixture(bool paired = true) : PlansFixture(paired)
    {
        addProject(u"old"_s, u"Архивный"_s, true);
        addProject(u"zuvex"_s, u"Зувекс"_s);
        addProject(u"shop"_s, u"Магазин"_s);
        // An unpaired store is left as it is, so it knows no projects; withoutAConsole counts on
        // an empty picker.
        if (paired)
            refresh();
        section = std::make_unique<SchedulesSection>(store.get());
        section->resize(720, 520);
    }
    // The section is built on a raw pointer to the inherited store, so it has to go first. Base
    // members are destroyed only after this body has run.
    ~SchedulesFixture() { section.reset(); }
    // Waits for the first read to finish. On a timeout the macro returns from this function alone:
    // the test is marked failed, but the calling test carries on with its next line.
    void show()
    {
        section->show();
        QTRY_VERIFY(!section->state().loading());
    }
    //! The rows on screen (replaced ones wait hidden for their deletion).
    QList<RowItem*> rows() const
    {
        QList<RowItem*> out;
        // isVisibleTo asks whether a row would show inside the section, so the answer does not
        // depend on the section itself being on screen.
        for (RowItem* row : section->findChildren<RowItem*>(u"scheduleRow"_s))
            if (row->isVisibleTo(section.get()))
                out.append(row);
        return out;
    }
    //! Each row's title and subtitle, "title|subtitle".
    QStringList rowTexts() const
    {
        QStringList out;
        for (RowItem* row : rows())
            out << row->findChild<KitLabel*>(u"title"_s)->text() + u'|'
                           + row->findChild<KitLabel*>(u"subtitle"_s)->text();
        return out;
    }
    // Looks the row up anew on each call. Rows are replaced after a reload, so call this again
    // instead of keeping the pointer. The index must be within the visible rows.
    QAbstractButton* switchOf(int row) const { return rows().at(row)->findChild<QAbstractButton*>(u"scheduleSwitch"_s); }
    QAbstractButton* trashOf(int row) const { return rows().at(row)->findChild<QAbstractButton*>(u"removeSchedule"_s); }
    KitLabel* label(const QString& name) const { return section->findChild<KitLabel*>(name); }
    // The form must exist as soon as the click returns; only its appearance on screen is waited
    // for.
    ScheduleForm* openForm()
    {
        QTest::mouseClick(section->findChild<QAbstractButton*>(u"newSchedule"_s), Qt::LeftButton);
        ScheduleForm* form = section->form();
        Q_ASSERT(form);
        // The wait stands outside the assertion on purpose: Q_ASSERT drops its expression in
        // builds without assertions, and the wait would go with it.
        const bool shown = QTest::qWaitFor([form] { return form->isVisible(); });
        Q_ASSERT(shown);
        return form;
    }
    // Replaces the whole text in one step, without key events. Real typing is covered by
    // formByKeyboard.
    static void type(ScheduleForm* form, const QString& text)
    {
        form->findChild<QPlainTextEdit*>(u"promptEditor"_s)->setPlainText(text);
    }
    static QAbstractButton* submit(ScheduleForm* form) { return form->findChild<QAbstractButton*>(u"submitButton"_s); }
    // Segment 0 is the daily kind and segment 1 the interval. Segments are found by their
    // rectangle, so the click goes to the centre of the right one.
    static void chooseKind(ScheduleForm* form, bool daily)
    {
        auto* kind = form->findChild<Segmented*>(u"scheduleKind"_s);
        QTest::mouseClick(kind, Qt::LeftButton, {}, kind->segmentRect(daily ? 0 : 1).center().toPoint());
    }
    // Setting the index from code does not emit activated, which Qt keeps for a user's choice, so
    // the signal is sent by hand. The minutes must be among those offered: findData gives -1 for
    // others.
    static void chooseInterval(ScheduleForm* form, qint64 minutes)
    {
        auto* picker = form->findChild<QComboBox*>(u"scheduleInterval"_s);
        const int index = picker->findData(minutes);
        picker->setCurrentIndex(index);
        Q_EMIT picker->activated(index);
    }

    std::unique_ptr<SchedulesSection> section;
};

} // namespace

class TestSchedules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void headline_data()
    {
        QTest::addColumn<QString>("prompt");
        QTest::addColumn<QString>("headline");
        QTest::newRow("one line") << u"Собери сводку"_s << u"Собери сводку"_s;
        QTest::newRow("first of two lines") << u"Собери сводку\nи отправь"_s << u"Собери сводку"_s;
        // Leading empty lines are skipped to reach the first line with text; a prompt of line
        // feeds alone gives an empty headline.
        QTest::newRow("empty first line") << u"\nВторая строка"_s << u"Вторая строка"_s;
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("line feeds only") << u"\n\n\n"_s << QString();
        // Only the line break ends the headline; spaces at either end of that line stay.
        QTest::newRow("white space kept") << u"  отступ \nдальше"_s << u"  отступ "_s;
        // The limit is 90 characters with no ellipsis added. It counts characters, not UTF-16
        // units: the next row keeps 89 letters plus an accented one, 91 units in all.
        QTest::newRow("200 characters") << QString(200, u'я') << QString(90, u'я');
        // A letter with its combining accent is one character: the cut keeps it whole.
        QTest::newRow("grapheme at the cut") << QString(89, u'a') + u"e\u0301zz"_s << QString(89, u'a') + u"e\u0301"_s;
    }
    void headline()
    {
        QFETCH(QString, prompt);
        QTEST(promptHeadline(prompt), "headline");
    }

    void whenText_data()
    {
        QTest::addColumn<Schedule>("schedule");
        QTest::addColumn<QString>("text");
        QTest::newRow("daily") << schedule(u"daily"_s, u"09:00"_s, std::nullopt) << u"Каждый день в 09:00"_s;
        // A daily schedule without a time shows a dash, and its 30 minutes are ignored.
        QTest::newRow("daily without time") << schedule(u"daily"_s, std::nullopt, 30) << u"Каждый день в —"_s;
        // An interval without minutes reads as hourly; the time it carries is ignored.
        QTest::newRow("interval without minutes") << schedule(u"interval"_s, u"09:00"_s, std::nullopt) << u"Каждый час"_s;
        QTest::newRow("interval 30") << schedule(u"interval"_s, std::nullopt, 30) << u"Каждые 30 мин"_s;
        // Whole multiples of 60 are told in hours and everything else in minutes. Thus 0 gives 0
        // hours, 120 gives 2 hours and 90 stays 90 minutes; negative values follow the same rule.
        QTest::newRow("interval 0") << schedule(u"interval"_s, std::nullopt, 0) << u"Каждые 0 ч"_s;
        QTest::newRow("interval 120") << schedule(u"interval"_s, std::nullopt, 120) << u"Каждые 2 ч"_s;
        QTest::newRow("interval 90") << schedule(u"interval"_s, std::nullopt, 90) << u"Каждые 90 мин"_s;
        QTest::newRow("interval 1440") << schedule(u"interval"_s, std::nullopt, 1440) << u"Каждые 24 ч"_s;
        QTest::newRow("interval -120") << schedule(u"interval"_s, std::nullopt, -120) << u"Каждые -2 ч"_s;
        QTest::newRow("interval -30") << schedule(u"interval"_s, std::nullopt, -30) << u"Каждые -30 мин"_s;
        // A kind that is neither "daily" nor "interval" is shown as it came. The match is
        // case-sensitive, so "Daily" is such a kind too.
        QTest::newRow("other kind") << schedule(u"weekly"_s, u"09:00"_s, 60) << u"weekly"_s;
        QTest::newRow("kind case matters") << schedule(u"Daily"_s, u"09:00"_s, 60) << u"Daily"_s;
    }
    void whenText()
    {
        QFETCH(Schedule, schedule);
        QTEST(scheduleWhenText(schedule), "text");
    }

    void formRules_data()
    {
        QTest::addColumn<QString>("prompt");
        QTest::addColumn<QString>("project");
        QTest::addColumn<bool>("saving");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("ready") << u"Собери сводку"_s << u"Зувекс"_s << false << true;
        QTest::newRow("empty prompt") << QString() << u"Зувекс"_s << false << false;
        // A prompt of spaces, tabs and line feeds counts as empty.
        QTest::newRow("blank prompt") << u"  \n\t \n"_s << u"Зувекс"_s << false << false;
        QTest::newRow("no project") << u"Собери сводку"_s << QString() << false << false;
        // Everything is filled in, yet a running save alone blocks submitting; this is what keeps
        // a second click from sending twice.
        QTest::newRow("saving") << u"Собери сводку"_s << u"Зувекс"_s << true << false;
    }
    void formRules()
    {
        QFETCH(QString, prompt);
        QFETCH(QString, project);
        QFETCH(bool, saving);
        QTEST(ScheduleFormState::canSubmit(prompt, project, saving), "enabled");
    }

    void formTexts()
    {
        QCOMPARE(ScheduleFormState::timeText(QTime(7, 5)), u"07:05"_s);
        QCOMPARE(ScheduleFormState::timeText(QTime(0, 0)), u"00:00"_s);
        // Seconds are cut off, not rounded: 23:59:59 stays 23:59.
        QCOMPARE(ScheduleFormState::timeText(QTime(23, 59, 59)), u"23:59"_s);
        // Only this exact lower-case text is replaced by a fuller sentence. The capitalised form
        // and other messages pass through unchanged.
        QCOMPARE(SchedulesState::submitFailureText(u"нет проекта"_s), u"Такого проекта нет в прежней консоли."_s);
        QCOMPARE(SchedulesState::submitFailureText(u"Нет проекта"_s), u"Нет проекта"_s);
        QCOMPARE(SchedulesState::submitFailureText(u"Сервер ответил 500"_s), u"Сервер ответил 500"_s);

        const auto project = [](const QString& name, bool archived) {
            RelayProject p;
            p.id = name;
            p.name = name;
            p.archived = archived;
            return p;
        };
        QCOMPARE(ScheduleFormState::firstActiveProject({}), QString());
        // With no active project the result is an empty string, which canSubmit refuses.
        QCOMPARE(ScheduleFormState::firstActiveProject({project(u"А"_s, true)}), QString());
        QCOMPARE(ScheduleFormState::firstActiveProject({project(u"А"_s, true), project(u"Б"_s, false), project(u"В"_s, false)}),
                 u"Б"_s);
    }

    // ---- the state alone, against the console

    //! When the spinner shows and what a read leaves: `before` lists one schedule first.
    void stateReads_data()
    {
        QTest::addColumn<bool>("paired");
        QTest::addColumn<bool>("before");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<bool>("spinning");
        QTest::addColumn<int>("plans");
        QTest::addColumn<QString>("failure");
        // Two plans, because the test appends a second schedule to the console before the read
        // under test.
        QTest::newRow("first read") << true << false << false << true << 2 << QString();
        QTest::newRow("read of a shown list") << true << true << false << false << 2 << QString();
        QTest::newRow("first read fails") << true << false << true << true << 0 << u"unavailable"_s;
        // The list keeps the one plan of the earlier read, although the console holds two by the
        // time the failing read is made.
        QTest::newRow("a failure keeps the list") << true << true << true << false << 1 << u"unavailable"_s;
        // Without pairing, load is over before it returns, so the spinner never gets a turn.
        QTest::newRow("not paired") << false << false << false << false << 0 << QString();
    }
    void stateReads()
    {
        QFETCH(bool, paired);
        QFETCH(bool, before);
        QFETCH(bool, fails);
        QFETCH(bool, spinning);
        QFETCH(int, plans);
        QFETCH(QString, failure);
        SchedulesFixture f(paired);
        const QJsonObject first = ScheduleBoard::scheduleJson(u"a"_s, u"Зувекс"_s, u"Сводка"_s, true, u"09:00"_s, 0);
        f.schedules->schedules = QJsonArray{first};
        SchedulesState state(f.store.get());
        // Loading is true from construction, so a section can show its spinner before the first
        // read has started.
        QVERIFY(state.loading());
        if (before)
            test::await(state.load());
        // Added after the optional earlier read, so a count of 2 proves that the later read
        // replaced the shown list.
        f.schedules->schedules.append(
            ScheduleBoard::scheduleJson(u"b"_s, u"Магазин"_s, u"Сборки"_s, false, QString(), 120));
        if (fails)
            f.console.addFault(HttpFault::route("GET", listPath).respond(Response::error(503, u"unavailable"_s)));
        // The coroutine runs up to its first suspension before load returns, so holding the task
        // without awaiting it allows a look at the state in mid-read.
        QCoro::Task<void> read = state.load();
        QCOMPARE(state.loading(), spinning);
        test::await(std::move(read));
        QVERIFY(!state.loading());
        QCOMPARE(state.plans().size(), plans);
        QCOMPARE(state.failure(), failure.isEmpty() ? std::nullopt : std::optional<QString>(failure));
        if (!fails)
            return;
        // The failure stays while the list is read again, and goes once a read succeeds.
        f.console.clearFaults();
        QCoro::Task<void> again = state.load();
        // Checked while the second read is still under way: starting a read must not clear the old
        // failure.
        QCOMPARE(state.failure(), std::optional<QString>(failure));
        test::await(std::move(again));
        QVERIFY(!state.failure());
        QCOMPARE(state.plans().size(), 2);
    }

    //! A row's change sends the opposite of its loaded state, or the deletion, then reads the list
    //! whatever came of it; a refusal says nothing.
    void stateRowChanges_data()
    {
        QTest::addColumn<bool>("paired");
        QTest::addColumn<bool>("remove");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QJsonObject>("sent");
        QTest::newRow("switch off") << true << false << true << false
                                    << QJsonObject{{"id"_L1, u"a"_s}, {"enabled"_L1, false}};
        QTest::newRow("switch on") << true << false << false << false
                                   << QJsonObject{{"id"_L1, u"a"_s}, {"enabled"_L1, true}};
        QTest::newRow("delete") << true << true << true << false
                                << QJsonObject{{"id"_L1, u"a"_s}, {"delete"_L1, true}};
        QTest::newRow("refused switch") << true << false << true << true
                                        << QJsonObject{{"id"_L1, u"a"_s}, {"enabled"_L1, false}};
        // An empty object stands for no request at all, and the comparison below turns it into an
        // empty list of bodies.
        QTest::newRow("not paired") << false << false << true << false << QJsonObject();
    }
    void stateRowChanges()
    {
        QFETCH(bool, paired);
        QFETCH(bool, remove);
        QFETCH(bool, enabled);
        QFETCH(bool, refused);
        QFETCH(QJsonObject, sent);
        SchedulesFixture f(paired);
        f.schedules->schedules = QJsonArray{
            ScheduleBoard::scheduleJson(u"a"_s, u"Зувекс"_s, u"Сводка"_s, true, u"09:00"_s, 0, enabled)};
        SchedulesState state(f.store.get());
        test::await(state.load());
        // An unpaired state has no plans, and first() needs a non-empty list, so for that case the
        // row below is put together by hand.
        const QList<Schedule> loaded = state.plans();
        // The row's copy: what the switch inverts is the loaded state, whatever the list holds later.
        const Schedule row = paired ? loaded.first()
                                    : Schedule{u"a"_s, u"Зувекс"_s, u"Сводка"_s, u"daily"_s, u"09:00"_s, 0, enabled};
        if (refused)
            f.console.addFault(HttpFault::route("POST", updatePath).respond(Response::error(500, u"boom"_s)));
        // Taken before the change, so the comparison shows exactly one further read when paired,
        // in the refused case as well.
        const qsizetype reads = f.requestsTo("GET", listPath).size();
        // Awaiting the task covers both the POST and the read after it, so the checks that follow
        // need no polling.
        test::await(remove ? state.remove(row) : state.flip(row));
        QCOMPARE(f.bodiesTo("POST", updatePath), sent.isEmpty() ? QList<QJsonObject>() : QList<QJsonObject>{sent});
        QCOMPARE(f.requestsTo("GET", listPath).size(), reads + (paired ? 1 : 0));
        QVERIFY(!state.failure());
        // The console held a single schedule, so a deletion leaves nothing. After a switch the
        // flag shows what the console holds: inverted if the change was taken, as before if it was
        // refused.
        if (!paired)
            QVERIFY(state.plans().isEmpty());
        else if (remove)
            QVERIFY(state.plans().isEmpty());
        else
            QCOMPARE(state.plans().first().enabled, refused ? enabled : !enabled);
    }

    //! The sheet's submission: what goes out, what it says, and that the list is read before it closes.
    void stateCreates_data()
    {
        QTest::addColumn<bool>("paired");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<bool>("daily");
        QTest::addColumn<QJsonObject>("sent");
        QTest::addColumn<QString>("failure");
        QTest::newRow("daily") << true << QString() << true
                               << QJsonObject{{"project"_L1, u"Зувекс"_s}, {"prompt"_L1, u"Собери\nсводку"_s},
                                              {"kind"_L1, u"daily"_s}, {"time"_L1, u"07:05"_s}}
                               << QString();
        QTest::newRow("interval") << true << QString() << false
                                  << QJsonObject{{"project"_L1, u"Зувекс"_s}, {"prompt"_L1, u"Собери\nсводку"_s},
                                                 {"kind"_L1, u"interval"_s}, {"minutes"_L1, 120}}
                                  << QString();
        // The empty body here means that the body is not compared, not that nothing is sent: one
        // POST is still expected at the end of the test.
        QTest::newRow("unknown project") << true << u"нет проекта"_s << true << QJsonObject()
                                         << u"Такого проекта нет в прежней консоли."_s;
        QTest::newRow("other refusal") << true << u"Сервер занят"_s << true << QJsonObject() << u"Сервер занят"_s;
        // The only row that fails without a request; the message comes from the state itself.
        QTest::newRow("not paired") << false << QString() << true << QJsonObject()
                                    << u"Нет связи с сервером — задание не поставлено"_s;
    }
    void stateCreates()
    {
        QFETCH(bool, paired);
        QFETCH(QString, refusal);
        QFETCH(bool, daily);
        QFETCH(QJsonObject, sent);
        QFETCH(QString, failure);
        SchedulesFixture f(paired);
        if (!refusal.isEmpty())
            f.console.addFault(HttpFault::route("POST", listPath).respond(Response::error(400, refusal)));
        SchedulesState state(f.store.get());
        ScheduleFormState fields;
        // Picks the first active project. "Архивный" comes first in the fixture but is archived,
        // so "Зувекс" is what goes out.
        fields.pickProject(f.store->projects());
        // White space is trimmed at both ends and the inner line break stays, which gives
        // "Собери\nсводку" in the request.
        fields.prompt = u"\n  Собери\nсводку \n"_s;
        fields.daily = daily;
        fields.time = QTime(7, 5);
        // Time and minutes are both set in every row, but only the one that fits the kind may
        // appear in the body.
        fields.minutes = 120;
        // Attached before create is called, so that a signal sent during the call would be counted
        // too.
        QSignalSpy created(&state, &SchedulesState::created);
        QCoro::Task<void> create = state.create(fields.submission());
        // Without a console it is over at once.
        QCOMPARE(state.creating(), paired);
        test::await(std::move(create));
        QVERIFY(!state.creating());
        // The signal marks success only; refused and unpaired submissions leave a failure text
        // instead.
        QCOMPARE(created.size(), failure.isEmpty() ? 1 : 0);
        QCOMPARE(state.creationFailure(), failure.isEmpty() ? std::nullopt : std::optional<QString>(failure));
        if (!sent.isEmpty()) {
            QCOMPARE(f.bodiesTo("POST", listPath), QList<QJsonObject>{sent});
            // No load is called in this test, so the one plan comes from the read that create
            // makes itself.
            QCOMPARE(state.plans().size(), 1);
        }
        // A refused submission still reached the console once; an unpaired one did not.
        QCOMPARE(f.requestsTo("POST", listPath).size(), paired ? 1 : 0);
    }

    void listsAndSwitchesOff()
    {
        SchedulesFixture f;
        f.schedules->schedules = QJsonArray{
            ScheduleBoard::scheduleJson(u"a"_s, u"Зувекс"_s, u"Собери сводку\nпо заказам"_s, true, u"09:00"_s, 0),
            ScheduleBoard::scheduleJson(u"b"_s, u"Магазин"_s, u"Проверь сборки"_s, false, QString(), 120, false)};
        // Shown directly and not through f.show(), which would wait out the very loading state
        // that is checked next.
        f.section->show();
        QVERIFY(f.section->state().loading());
        QVERIFY(f.section->findChild<QWidget*>(u"schedulesSpinner"_s)->isVisible());
        QTRY_VERIFY(!f.section->state().loading());
        // The subtitle quotes only the first line of the prompt, and 120 minutes are told as 2
        // hours.
        QCOMPARE(f.rowTexts(), (QStringList{u"Каждый день в 09:00|Зувекс · «Собери сводку»"_s,
                                            u"Каждые 2 ч|Магазин · «Проверь сборки»"_s}));
        QVERIFY(f.switchOf(0)->isChecked());
        QCOMPARE(f.switchOf(0)->toolTip(), u"Выключить"_s);
        QVERIFY(!f.switchOf(1)->isChecked());
        QCOMPARE(f.switchOf(1)->toolTip(), u"Включить"_s);
        // A switched-off schedule is marked by a graphics effect on its row; an active one has
        // none.
        QVERIFY(!f.rows().at(0)->graphicsEffect());
        QVERIFY(f.rows().at(1)->graphicsEffect());
        QVERIFY(!f.label(u"schedulesEmpty"_s)->isVisible());

        // The switch keeps the loaded value until the reload shows what the console holds.
        QTest::mouseClick(f.switchOf(0), Qt::LeftButton);
        QVERIFY(f.switchOf(0)->isChecked());
        QTRY_COMPARE(f.bodiesTo("POST", updatePath), (QList<QJsonObject>{{{"id"_L1, u"a"_s}, {"enabled"_L1, false}}}));
        // The POST being recorded does not mean the reload is done, so the state is polled
        // separately before the switch is checked again.
        QTRY_VERIFY(!f.section->state().plans().first().enabled);
        QVERIFY(!f.switchOf(0)->isChecked());
        QCOMPARE(f.switchOf(0)->toolTip(), u"Включить"_s);
        QVERIFY(f.rows().at(0)->graphicsEffect());
    }

    void fromTheCabinetWindow()
    {
        SchedulesFixture f;
        f.schedules->schedules = QJsonArray{
            ScheduleBoard::scheduleJson(u"a"_s, u"Зувекс"_s, u"Сводка"_s, true, u"09:00"_s, 0)};
        // The stored section name has to be there before the window is built, so that the window
        // opens on the plans section.
        f.preferences->setString(u"zuvex.settings.section"_s, u"plans"_s);
        SettingsWindow window(f.store.get(), f.preferences.get());
        registerSettingsSections(window, f.context());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The cast gives null if another kind of view was registered for this section, so the
        // check after it also tests the registration.
        auto* section = qobject_cast<SchedulesSection*>(window.sectionView(SettingsWindow::Section::plans));
        QVERIFY(section);
        QTRY_COMPARE(section->state().plans().size(), 1);
        // Opening the section through the window reads the list once; a second read would mean
        // that loading is triggered from two places.
        QCOMPARE(f.requestsTo("GET", listPath).size(), 1);
    }

    void refusedSwitchIsSilent()
    {
        SchedulesFixture f;
        f.schedules->schedules = QJsonArray{
            ScheduleBoard::scheduleJson(u"a"_s, u"Зувекс"_s, u"Сводка"_s, true, u"09:00"_s, 0)};
        f.show();
        // Added after the section has loaded, and for the update path alone, so the reads keep
        // working.
        f.console.addFault(HttpFault::route("POST", updatePath).respond(Response::error(500, u"boom"_s)));
        const qsizetype reads = f.requestsTo("GET", listPath).size();
        QTest::mouseClick(f.switchOf(0), Qt::LeftButton);
        // The extra read follows the POST even when that is refused, so its arrival shows that the
        // change has run its course.
        QTRY_COMPARE(f.requestsTo("GET", listPath).size(), reads + 1);
        QTRY_VERIFY(!f.label(u"schedulesFailure"_s)->isVisibleTo(f.section.get()));
        // The console refused the change, so the reloaded schedule is still enabled, and the
        // switch agrees with it.
        QVERIFY(f.section->state().plans().first().enabled);
        QVERIFY(f.switchOf(0)->isChecked());
        QVERIFY(!f.section->state().failure());
    }

    void createsADailyScheduleAndSwitchesItOff()
    {
        SchedulesFixture f;
        f.show();
        QVERIFY(f.label(u"schedulesEmpty"_s)->isVisible());
        ScheduleForm* form = f.openForm();
        QVERIFY(f.section->composing());
        // The archived project is no choice; the first active one is chosen.
        auto* picker = form->findChild<QComboBox*>(u"projectPicker"_s);
        QCOMPARE(picker->count(), 2);
        QCOMPARE(picker->itemText(0), u"Зувекс"_s);
        QCOMPARE(picker->currentText(), u"Зувекс"_s);
        QCOMPARE(form->project(), u"Зувекс"_s);
        // A project is already chosen, so it is the empty prompt alone that keeps the button off.
        QVERIFY(!SchedulesFixture::submit(form)->isEnabled());
        QCOMPARE(form->time(), QTime(9, 0));

        // Surrounding line feeds and spaces are there to be trimmed. The request below must hold
        // just the two lines of text.
        SchedulesFixture::type(form, u"\n  Собери сводку\nпо заказам  \n\n"_s);
        QVERIFY(SchedulesFixture::submit(form)->isEnabled());
        form->findChild<QTimeEdit*>(u"scheduleTime"_s)->setTime(QTime(7, 5));
        QTest::mouseClick(SchedulesFixture::submit(form), Qt::LeftButton);
        // Checked with no event loop in between: the form is already saving when the click
        // returns, which shuts out a second submission.
        QVERIFY(form->saving());
        QVERIFY(!SchedulesFixture::submit(form)->isEnabled());
        // Closed only once the list holds the new schedule.
        QPointer<ScheduleForm> watched(form);
        // The pointer turns null if the form is deleted on closing, so hidden and deleted both
        // count as closed. The plain form pointer must not be used from here on.
        QTRY_VERIFY(!watched || !watched->isVisible());
        QCOMPARE(f.section->state().plans().size(), 1);
        QVERIFY(!f.section->composing());
        QCOMPARE(f.bodiesTo("POST", listPath), (QList<QJsonObject>{{{"project"_L1, u"Зувекс"_s},
                                                                     {"prompt"_L1, u"Собери сводку\nпо заказам"_s},
                                                                     {"kind"_L1, u"daily"_s},
                                                                     {"time"_L1, u"07:05"_s}}}));
        QCOMPARE(f.rowTexts(), QStringList{u"Каждый день в 07:05|Зувекс · «Собери сводку»"_s});

        QTest::mouseClick(f.switchOf(0), Qt::LeftButton);
        QTRY_VERIFY(!f.section->state().plans().first().enabled);
        // Reads the console's own record, to show that the change was stored there and not just
        // drawn in the section.
        QCOMPARE(f.schedules->schedules.first().toObject().value("enabled"_L1), QJsonValue(false));
        QVERIFY(!f.switchOf(0)->isChecked());
    }

    void intervalKeepsBothChoices()
    {
        SchedulesFixture f;
        f.show();
        ScheduleForm* form = f.openForm();
        auto* interval = form->findChild<QComboBox*>(u"scheduleInterval"_s);
        QStringList shown;
        for (int i = 0; i < interval->count(); ++i)
            shown << interval->itemText(i);
        QCOMPARE(shown, (QStringList{u"каждые 5 мин"_s, u"каждые 10 мин"_s, u"каждые 15 мин"_s, u"каждые 30 мин"_s,
                                     u"каждый час"_s, u"каждые 2 ч"_s, u"каждые 3 ч"_s, u"каждые 6 ч"_s,
                                     u"каждые 12 ч"_s}));
        // An hour is the preset interval, and the user need not touch the list to submit one.
        QCOMPARE(interval->currentText(), u"каждый час"_s);

        // Set while the daily kind is active. The round trip below shows that each kind keeps its
        // own value while the other is chosen: 18:30 for the time, 120 for the minutes.
        form->findChild<QTimeEdit*>(u"scheduleTime"_s)->setTime(QTime(18, 30));
        SchedulesFixture::chooseKind(form, false);
        QVERIFY(!form->daily());
        QVERIFY(interval->isVisible());
        // Only the input of the chosen kind is visible.
        QVERIFY(!form->findChild<QTimeEdit*>(u"scheduleTime"_s)->isVisible());
        SchedulesFixture::chooseInterval(form, 120);
        SchedulesFixture::chooseKind(form, true);
        QCOMPARE(form->time(), QTime(18, 30));
        SchedulesFixture::chooseKind(form, false);
        QCOMPARE(form->minutes(), 120);
        QCOMPARE(interval->currentText(), u"каждые 2 ч"_s);

        SchedulesFixture::type(form, u"Проверь сборки"_s);
        QTest::mouseClick(SchedulesFixture::submit(form), Qt::LeftButton);
        QTRY_COMPARE(f.section->state().plans().size(), 1);
        // The body has the minutes and no time, although 18:30 is still kept in the form.
        QCOMPARE(f.bodiesTo("POST", listPath), (QList<QJsonObject>{{{"project"_L1, u"Зувекс"_s},
                                                                     {"prompt"_L1, u"Проверь сборки"_s},
                                                                     {"kind"_L1, u"interval"_s},
                                                                     {"minutes"_L1, 120}}}));
        QCOMPARE(f.rowTexts(), QStringList{u"Каждые 2 ч|Зувекс · «Проверь сборки»"_s});
    }

    // The form by keyboard alone: the prompt has the focus, Tab follows the form as it reads
    // (the sending button once there is something to send), and that button takes Return.
    void formByKeyboard()
    {
        SchedulesFixture f;
        f.show();
        ScheduleForm* form = f.openForm();
        // Keyboard focus is given only in an active window, so the focus check has to wait for
        // this.
        QVERIFY(QTest::qWaitForWindowActive(form));
        auto* prompt = form->findChild<QPlainTextEdit*>(u"promptEditor"_s);
        QTRY_COMPARE(QApplication::focusWidget(), prompt);
        // The text comes before the walk because the sending button is disabled while the prompt
        // is empty, and Tab passes over disabled widgets.
        test::typeText(prompt, u"сводка за день"_s);
        const QList<QWidget*> walk = test::tabWalk(form);
        QVERIFY(walk.contains(form->findChild<QComboBox*>(u"projectPicker"_s)));
        QVERIFY(walk.contains(SchedulesFixture::submit(form)));
        // The helper returns an empty string when the order is right, and otherwise the text that
        // is printed on failure.
        QVERIFY2(test::readingOrderFault(walk).isEmpty(), qPrintable(test::readingOrderFault(walk)));
        // Bounded at 10 presses, so a broken tab order ends in a failed check instead of an
        // endless loop.
        for (int i = 0; i < 10 && QApplication::focusWidget() != SchedulesFixture::submit(form); ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_COMPARE(f.bodiesTo("POST", listPath).size(), 1);
        QCOMPARE(f.bodiesTo("POST", listPath).first().value("prompt"_L1), QJsonValue(u"сводка за день"_s));
    }

    void refusedFormStaysWithItsInput()
    {
        SchedulesFixture f;
        f.show();
        ScheduleForm* form = f.openForm();
        // Refuses one request only. If the second click got through, it would be accepted, and the
        // request count of 1 below would not hold.
        f.console.addFault(HttpFault::route("POST", listPath).respond(Response::error(400, u"нет проекта"_s)).times(1));
        SchedulesFixture::type(form, u"Собери сводку"_s);
        // The interval is chosen because daily is the preset: only a changed kind can show that
        // the refused form kept its input.
        SchedulesFixture::chooseKind(form, false);
        QTest::mouseClick(SchedulesFixture::submit(form), Qt::LeftButton);
        // A second click while the first runs sends nothing.
        QTest::mouseClick(SchedulesFixture::submit(form), Qt::LeftButton);
        QTRY_VERIFY(form->failure().has_value());
        QCOMPARE(*form->failure(), u"Такого проекта нет в прежней консоли."_s);
        QCOMPARE(form->findChild<KitLabel*>(u"formFailure"_s)->text(), *form->failure());
        QVERIFY(form->isVisible());
        QVERIFY(!form->saving());
        QCOMPARE(form->prompt(), u"Собери сводку"_s);
        QVERIFY(!form->daily());
        QCOMPARE(f.requestsTo("POST", listPath).size(), 1);
        // The button is back on, so the same input can be sent again after a refusal.
        QVERIFY(SchedulesFixture::submit(form)->isEnabled());

        // "Отмена" closes with nothing sent; the next sheet starts afresh.
        QTest::mouseClick(form->findChild<QAbstractButton*>(u"cancelButton"_s), Qt::LeftButton);
        // The section lets go of the form once it is closed, so the old pointer is replaced before
        // it is used again.
        QTRY_VERIFY(!f.section->form());
        QVERIFY(!f.section->composing());
        form = f.openForm();
        QVERIFY(!form->failure());
        QVERIFY(!form->findChild<KitLabel*>(u"formFailure"_s)->isVisible());
        QVERIFY(form->prompt().isEmpty());
        QVERIFY(form->daily());
        QCOMPARE(f.requestsTo("POST", listPath).size(), 1);
    }

    // Three rounds on one schedule: cancelled by click, cancelled by Return, then confirmed. Only
    // the last may reach the console.
    void deletionAsksFirst()
    {
        SchedulesFixture f;
        f.schedules->schedules = QJsonArray{
            ScheduleBoard::scheduleJson(u"a"_s, u"Зувекс"_s, u"Собери сводку\nпо заказам"_s, true, u"09:00"_s, 0)};
        f.show();
        QTest::mouseClick(f.trashOf(0), Qt::LeftButton);
        auto* alert = f.section->findChild<QDialog*>(u"removeAlert"_s);
        QVERIFY(alert);
        QTRY_VERIFY(alert->isVisible());
        QVERIFY(f.section->removing().has_value());
        // The alert quotes the headline of the prompt, so the second line does not appear.
        QCOMPARE(alert->findChild<KitLabel*>(u"confirmMessage"_s)->text(), u"Собери сводку"_s);
        QTest::mouseClick(alert->findChild<QAbstractButton*>(u"cancelButton"_s), Qt::LeftButton);
        QVERIFY(!f.section->removing());
        // Keeps the event loop running for 30 ms, so that a request sent by mistake would be
        // recorded before the check for none.
        QTest::qWait(30);
        QVERIFY(f.requestsTo("POST", updatePath).isEmpty());
        QCOMPARE(f.section->state().plans().size(), 1);

        // A destructive confirmation: "Удалить" in the danger colour, and Return cancels.
        QTest::mouseClick(f.trashOf(0), Qt::LeftButton);
        // Looked up again after each click on the trash button, because the earlier alert may no
        // longer exist.
        alert = f.section->findChild<QDialog*>(u"removeAlert"_s);
        QTRY_VERIFY(alert && alert->isVisible());
        auto* confirm = alert->findChild<ZuvexButton*>(u"confirmButton"_s);
        QVERIFY(confirm->destructive());
        // Compares the colour actually painted with the theme's token, so a button merely flagged
        // as destructive would not be enough.
        QVERIFY2(test::sameInk(test::inkOf(confirm), Theme::tokens().danger), qPrintable(test::inkOf(confirm).name()));
        // A dialog's default button takes Return, so this is the condition behind the key press
        // that follows.
        QVERIFY(alert->findChild<ZuvexButton*>(u"cancelButton"_s)->isDefault());
        QTest::keyClick(alert, Qt::Key_Return);
        QVERIFY(!f.section->removing());
        QTest::qWait(30);
        QVERIFY(f.requestsTo("POST", updatePath).isEmpty());

        QTest::mouseClick(f.trashOf(0), Qt::LeftButton);
        alert = f.section->findChild<QDialog*>(u"removeAlert"_s);
        QTRY_VERIFY(alert && alert->isVisible());
        QTest::mouseClick(alert->findChild<QAbstractButton*>(u"confirmButton"_s), Qt::LeftButton);
        // The pending deletion is cleared as soon as it is confirmed, while the request may still
        // be under way; the empty list has to be waited for.
        QVERIFY(!f.section->removing());
        QTRY_VERIFY(f.section->state().plans().isEmpty());
        QCOMPARE(f.bodiesTo("POST", updatePath), (QList<QJsonObject>{{{"id"_L1, u"a"_s}, {"delete"_L1, true}}}));
        QTRY_VERIFY(f.label(u"schedulesEmpty"_s)->isVisible());
    }

    void failedLoadKeepsTheListUntilTheNextSuccess()
    {
        SchedulesFixture f;
        f.schedules->schedules = QJsonArray{
            ScheduleBoard::scheduleJson(u"a"_s, u"Зувекс"_s, u"Сводка"_s, true, u"09:00"_s, 0)};
        f.show();
        // Limited to one answer, so the second load further down succeeds without the fault being
        // cleared.
        f.console.addFault(
            HttpFault::route("GET", listPath).respond(Response::error(503, u"unavailable"_s)).times(1));
        // Left unawaited at first so that the checks below see the section in the middle of the
        // reload.
        QCoro::Task<void> reload = f.section->state().load();
        // A reload of a shown list shows no spinner.
        QVERIFY(!f.section->state().loading());
        QVERIFY(!f.section->findChild<QWidget*>(u"schedulesSpinner"_s)->isVisible());
        test::await(std::move(reload));
        QCOMPARE(f.section->state().failure(), std::optional<QString>(u"unavailable"_s));
        QCOMPARE(f.label(u"schedulesFailure"_s)->text(), u"unavailable"_s);
        QVERIFY(f.label(u"schedulesFailure"_s)->isVisible());
        // The failure text is shown along with the old rows and does not replace them.
        QCOMPARE(f.rowTexts(), QStringList{u"Каждый день в 09:00|Зувекс · «Сводка»"_s});

        test::await(f.section->state().load());
        QVERIFY(!f.section->state().failure());
        QVERIFY(!f.label(u"schedulesFailure"_s)->isVisible());
    }

    void withoutAConsole()
    {
        SchedulesFixture f(false);
        f.show();
        QVERIFY(!f.section->state().failure());
        // Being unpaired is no failure: the section shows its empty notice and no error.
        QVERIFY(f.label(u"schedulesEmpty"_s)->isVisible());
        QVERIFY(!f.label(u"schedulesFailure"_s)->isVisible());
        // No projects to choose from, so nothing can be submitted.
        ScheduleForm* form = f.openForm();
        QVERIFY(form->project().isEmpty());
        QCOMPARE(form->findChild<QComboBox*>(u"projectPicker"_s)->count(), 0);
        SchedulesFixture::type(form, u"Собери сводку"_s);
        QVERIFY(!SchedulesFixture::submit(form)->isEnabled());
        QVERIFY(f.console.requests().isEmpty());
    }

    void withoutAConsoleTheFormStaysOpen()
    {
        // Starts paired so that the form opens with projects to choose from; the sign-out then
        // comes while it is open.
        SchedulesFixture f;
        f.show();
        ScheduleForm* form = f.openForm();
        SchedulesFixture::type(form, u"Собери сводку"_s);
        f.store->signOut();
        QTest::mouseClick(SchedulesFixture::submit(form), Qt::LeftButton);
        // Compared right after the click with no polling, since without a connection the
        // submission fails before the click returns.
        QCOMPARE(form->failure(), std::optional<QString>(SchedulesState::noConnectionText()));
        QVERIFY(form->findChild<KitLabel*>(u"formFailure"_s)->isVisible());
        QVERIFY(!form->saving());
        // Gives a late close or a late request 30 ms to show itself before the form is checked to
        // be still open.
        QTest::qWait(30);
        QVERIFY(form->isVisible());
        QVERIFY(f.section->composing());
        QCOMPARE(form->prompt(), u"Собери сводку"_s);
        QCOMPARE(form->project(), u"Зувекс"_s);
        QVERIFY(f.requestsTo("POST", listPath).isEmpty());
    }

    void shots()
    {
        // Each look gets its own fixture, so the fault and the open form of the first pass do not
        // reach the second.
        for (bool dark : {true, false}) {
            SchedulesFixture f;
            // The opening line of the first prompt has 100 characters, more than the 90 a headline
            // keeps, so the pictures include a shortened subtitle. The other rows show an interval
            // and a switched-off schedule.
            f.schedules->schedules = QJsonArray{
                ScheduleBoard::scheduleJson(u"a"_s, u"Зувекс"_s,
                                            u"Собери сводку по заказам за вчера и положи отчёт в папку отчётов, "
                                            u"отметив возвраты отдельным списком\nКоротко."_s,
                                            true, u"09:00"_s, 0),
                ScheduleBoard::scheduleJson(u"b"_s, u"Магазин"_s, u"Проверь ночные сборки"_s, false, QString(), 120),
                ScheduleBoard::scheduleJson(u"c"_s, u"Зувекс"_s, u"Разбери письма поддержки"_s, true, u"18:30"_s, 0,
                                            false)};
            const QString suffix = dark ? u"-dark"_s : u"-light"_s;
            // The look is chosen before the section is shown, so all pictures of one pass share
            // it.
            test::useLook(dark);
            f.section->setAutoFillBackground(true);
            f.show();
            f.section->resize(900, 420);
            // Lets layout and painting settle before the picture is taken; the same wait follows
            // every later change.
            QTest::qWait(30);
            test::saveShot(f.section.get(), u"schedules-wide"_s + suffix);
            // The same rows at 480 instead of 900 wide, to show how the long text behaves when
            // space is short.
            f.section->resize(480, 420);
            QTest::qWait(30);
            test::saveShot(f.section.get(), u"schedules-narrow"_s + suffix);

            ScheduleForm* form = f.openForm();
            SchedulesFixture::type(form, u"Собери сводку по заказам за вчера"_s);
            QTest::qWait(30);
            test::saveShot(form, u"schedule-form"_s + suffix);
            // Added only after the plain form has been saved as a picture. The refusal then brings
            // up the failure text for the last one.
            f.console.addFault(HttpFault::route("POST", listPath).respond(Response::error(400, u"нет проекта"_s)));
            SchedulesFixture::chooseKind(form, false);
            QTest::mouseClick(SchedulesFixture::submit(form), Qt::LeftButton);
            // The refusal arrives through the event loop, so the picture has to wait until the
            // form reports it.
            QTRY_VERIFY(form->failure().has_value());
            QTest::qWait(30);
            test::saveShot(form, u"schedule-form-failed"_s + suffix);
        }
    }
};

} // namespace zuvex

// Supplies main() and the application object that the widgets need. The include below pulls in the
// moc code for the class defined here.
QTEST_MAIN(zuvex::TestSchedules)
#include "tst_schedules.moc"
