/*
 * Checks the words, figures and colour tones that the chat feed's rows, agent cards and agents
 * button put on screen, by calling their static and free functions with plain values, without
 * building a widget. Small builders make JSON inputs, tool rows, displays and agent runs. Slots
 * ending in `_data` fill a table, and the slot of the same name runs once per row and compares the
 * result with the expected column. Whatever depends on the time is given one fixed moment, so the
 * real clock has no say in the results.
 */
#include "App/Session/AgentText.h"
#include "App/Session/AgentsButton.h"
#include "App/Session/FeedRowText.h"

#include <QJsonDocument>
#include <QTest>

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

// Wraps the text in an array before parsing, since QJsonDocument takes only an object or an array
// at the top level; this is what lets a bare `null` through. The one element is then taken out and
// decoded. Text that doesn't parse gives an empty array, whose element 0 is undefined, rather than
// a parse error.
JSONValue jsonValue(const char* text)
{
    return json::decode<JSONValue>(QJsonDocument::fromJson(QByteArray("[") + text + "]").array().at(0));
}

// A row with no output, counts or error set; tests add those themselves. Without `display` or
// `input` it stands for a call that brought neither, which the title fallbacks rely on.
ToolRow tool(const QString& name, std::optional<ToolDisplay> display = std::nullopt, JSONValue input = {})
{
    ToolRow t;
    t.id = u"t1"_s;
    t.name = name;
    t.display = std::move(display);
    t.input = std::move(input);
    return t;
}

ToolDisplay display(const QString& title, const QString& subtitle)
{
    ToolDisplay d;
    d.title = title;
    d.subtitle = subtitle;
    return d;
}

QString lines(int count, bool trailingFeed = false)
{
    QStringList out;
    for (int i = 1; i <= count; ++i)
        out.append(u"line "_s + QString::number(i));
    return out.join(u'\n') + (trailingFeed ? u"\n"_s : QString());
}

// The "now" handed to every function here that takes the time. It is in the middle of a day, so a
// few seconds or an hour back stay on the same date. The expected dates and durations below are
// worked out from it, so moving it means redoing them.
const QDateTime kNow(QDate(2026, 12, 19), QTime(15, 30));

// An agent last heard from `quietSeconds` before `kNow` and started ten seconds before that. With
// the default 0 it is fresh and ten seconds old; with 4000 it started 4010 seconds ago. Tests that
// need another running time set `startedAt` afterwards.
SubagentRun run(SubagentRun::Status status, qint64 quietSeconds = 0)
{
    SubagentRun r;
    r.id = u"a1"_s;
    r.title = u"Проверка"_s;
    r.status = status;
    r.startedAt = kNow.addSecs(-quietSeconds - 10);
    r.lastActivity = kNow.addSecs(-quietSeconds);
    return r;
}

} // namespace

// Holds no state, so the slots don't depend on each other's order. A column's name and type in a
// `_data` slot must match the QFETCH or QTEST that reads it: Qt checks this only when the test
// runs, not when it compiles.
class TestFeedRows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The rows fix an order of choice: a command first, then a file path with its content or edit,
    // content alone, a prompt, and at last the input itself as indented JSON. The inputs are plain
    // literals, which QtTest stores as QString in a QString column.
    void inputSummary_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("summary");
        QTest::newRow("command wins") << R"({"command":"ls -la","file_path":"/a","content":"x"})" << u"ls -la"_s;
        // A command that is present wins even when it is empty: the summary is empty and the
        // prompt isn't used instead.
        QTest::newRow("empty command") << R"({"command":"","prompt":"p"})" << QString();
        QTest::newRow("number command") << R"({"command":42})" << u"42"_s;
        QTest::newRow("path and content") << R"({"file_path":"/src/a.cpp","content":"int x;"})"
                                          << u"/src/a.cpp\n\nint x;"_s;
        QTest::newRow("content alone") << R"({"content":"hello"})" << u"hello"_s;
        QTest::newRow("edit") << R"({"file_path":"/a.txt","old_string":"one\ntwo","new_string":"three"})"
                              << u"/a.txt\n\n- one\n- two\n\n+ three"_s;
        // Each line of an edit gets its own sign, empty ones too. "a\n" splits into "a" and "",
        // giving "- a" and "- "; the empty new text is still one line, "+ ".
        QTest::newRow("edit, empty old line kept") << R"({"old_string":"a\n","new_string":""})"
                                                   << u"- a\n- \n\n+ "_s;
        // An old text without a new one isn't taken for an edit, so the whole input is printed,
        // the unknown key `x` with it.
        QTest::newRow("old without new") << R"({"old_string":"a","x":1})"
                                         << u"{\n  \"old_string\" : \"a\",\n  \"x\" : 1\n}"_s;
        QTest::newRow("prompt") << R"({"prompt":"Найди ошибку","description":"d"})" << u"Найди ошибку"_s;
        QTest::newRow("null") << "null" << QString();
        QTest::newRow("empty object") << "{}" << u"{}"_s;
        // A number can stand as a command, as 42 does above, but an object can't: the whole input
        // is printed, `command` key included.
        QTest::newRow("object command") << R"({"command":{"a":1}})" << u"{\n  \"command\" : {\n    \"a\" : 1\n  }\n}"_s;
    }
    void inputSummary()
    {
        QFETCH(QString, input);
        QFETCH(QString, summary);
        QCOMPARE(toolInputSummary(jsonValue(input.toUtf8().constData())), summary);
    }

    // The title is the tool's name, then the display's title, then a general word. The subtitle is
    // dropped when it would only repeat the start of the command, which the row's input already
    // holds.
    void toolTitleLine_data()
    {
        QTest::addColumn<ToolRow>("row");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        QTest::newRow("name") << tool(u"Bash"_s, display(u"Команда"_s, u"npm test"_s)) << u"Bash"_s << u"npm test"_s;
        QTest::newRow("display title") << tool(QString(), display(u"Чтение"_s, u"a.cpp"_s)) << u"Чтение"_s
                                       << u"a.cpp"_s;
        QTest::newRow("nothing") << tool(QString()) << u"инструмент"_s << QString();
        QTest::newRow("subtitle is the command")
            << tool(u"Bash"_s, display(u"t"_s, u"npm test"_s), jsonValue(R"({"command":"npm test -- --watch"})"))
            << u"Bash"_s << QString();
        // The subtitle isn't a prefix of the command: they part after "git log --oneline --graph
        // --", 28 characters in. The first 24 are equal, and that is enough to hide it, so a
        // subtitle shortened with an ellipsis is still recognised.
        QTest::newRow("long subtitle, first 24 characters match")
            << tool(u"Bash"_s, display(u"t"_s, u"git log --oneline --graph --all…"_s),
                    jsonValue(R"({"command":"git log --oneline --graph --decorate"})"))
            << u"Bash"_s << QString();
        QTest::newRow("subtitle differs")
            << tool(u"Bash"_s, display(u"t"_s, u"Запуск тестов"_s), jsonValue(R"({"command":"npm test"})")) << u"Bash"_s
            << u"Запуск тестов"_s;
        // An empty command has nothing to repeat, so it must not count as a match and hide the
        // subtitle.
        QTest::newRow("empty command keeps the subtitle")
            << tool(u"Bash"_s, display(u"t"_s, u"x"_s), jsonValue(R"({"command":""})")) << u"Bash"_s << u"x"_s;
    }
    void toolTitleLine()
    {
        QFETCH(ToolRow, row);
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        QCOMPARE(ToolRowView::title(row), title);
        QCOMPARE(ToolRowView::subtitle(row), subtitle);
    }

    // Whether a call is finished is read from `output` being set, not from its text. Counts appear
    // only when both are known and they aren't both zero; the minus is U+2212, not a hyphen.
    void toolCountsAndDot_data()
    {
        QTest::addColumn<std::optional<qint64>>("added");
        QTest::addColumn<std::optional<qint64>>("removed");
        QTest::addColumn<std::optional<QString>>("output");
        QTest::addColumn<bool>("isError");
        QTest::addColumn<QString>("counts");
        QTest::addColumn<int>("tone");
        const std::optional<qint64> none;
        QTest::newRow("running") << std::optional<qint64>(12) << std::optional<qint64>(3)
                                 << std::optional<QString>() << false << u"+12 \u22123"_s << int(StepTone::ok);
        QTest::newRow("done") << std::optional<qint64>(0) << std::optional<qint64>(0) << std::optional<QString>(u"ok"_s)
                              << false << QString() << int(StepTone::secondary);
        // The output is set but empty, so the call counts as finished: its dot is secondary, not
        // the `ok` of a running one. The lone added count of 3 is not shown.
        QTest::newRow("one known") << std::optional<qint64>(3) << none << std::optional<QString>(QString()) << false
                                   << QString() << int(StepTone::secondary);
        QTest::newRow("failed") << none << none << std::optional<QString>(u"boom"_s) << true << QString()
                                << int(StepTone::danger);
    }
    void toolCountsAndDot()
    {
        QFETCH(std::optional<qint64>, added);
        QFETCH(std::optional<qint64>, removed);
        QFETCH(std::optional<QString>, output);
        QFETCH(bool, isError);
        ToolRow row = tool(u"Edit"_s);
        row.added = added;
        row.removed = removed;
        row.output = output;
        row.isError = isError;
        QTEST(ToolRowView::countsText(row), "counts");
        QTEST(int(ToolRowView::dot(row)), "tone");
    }

    // Two limits work together: a closed block shows five lines, and open or closed it shows at
    // most 12,000 characters. The counter speaks of lines only, so a single long line is cut with
    // an ellipsis yet has no counter.
    void ioBlock_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("open");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("counter");
        QTest::newRow("five lines") << lines(5) << false << lines(5) << QString();
        QTest::newRow("six lines closed") << lines(6) << false << lines(5) << u"+1"_s;
        QTest::newRow("six lines open") << lines(6) << true << lines(6) << u"\u2212"_s;
        QTest::newRow("trailing feed counts") << lines(5, true) << false << lines(5) << u"+1"_s;
        const QString longLine(20000, u'x');
        QTest::newRow("long line closed") << longLine << false << QString(12000, u'x') + u"\n…"_s << QString();
        QTest::newRow("long line open") << longLine << true << QString(12000, u'x') + u"\n…"_s << QString();
        // The limit itself is still allowed: the ellipsis comes only from the 12,001st character
        // on.
        QTest::newRow("exactly 12,000") << QString(12000, u'y') << true << QString(12000, u'y') << QString();
        // Characters as the user sees them: a flag is two code points and four UTF-16 units.
        QString flags;
        // One flag over the limit, 48,004 UTF-16 units in all. The expected text keeps 12,000
        // flags, 48,000 units; a limit counted in units would stop after 3,000 flags.
        for (int i = 0; i < 12001; ++i)
            flags += u"🇷🇺"_s;
        QString firstFlags;
        for (int i = 0; i < 12000; ++i)
            firstFlags += u"🇷🇺"_s;
        QTest::newRow("user-perceived characters") << flags << true << firstFlags + u"\n…"_s << QString();
    }
    void ioBlock()
    {
        QFETCH(QString, text);
        QFETCH(bool, open);
        QTEST(IOBlock::shownText(text, open), "shown");
        QTEST(IOBlock::counterText(text, open), "counter");
    }

    // The preview is the first line that isn't empty, so leading feeds are skipped, and text made
    // of feeds alone gives an empty preview.
    void thinking_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("preview");
        QTest::newRow("first line") << u"Думаю о входе\nпотом"_s << u"Думаю о входе"_s;
        QTest::newRow("leading empty lines") << u"\n\nСначала тесты\n"_s << u"Сначала тесты"_s;
        QTest::newRow("only feeds") << u"\n\n"_s << QString();
        QTest::newRow("empty") << QString() << QString();
    }
    void thinking()
    {
        QFETCH(QString, text);
        QTEST(ThinkingRow::preview(text), "preview");
        QCOMPARE(ThinkingRow::title(true), u"размышляет…"_s);
        QCOMPARE(ThinkingRow::title(false), u"размышление"_s);
    }

    // Parts come in the order duration, tokens, cost, and a missing one is left out with its
    // separator. 12345 ms is rounded to 12,3 s with a decimal comma, thousands are parted by a
    // no-break space, and the cost keeps its point.
    void resultLine_data()
    {
        QTest::addColumn<std::optional<double>>("cost");
        QTest::addColumn<std::optional<qint64>>("tokens");
        QTest::addColumn<std::optional<double>>("durationMs");
        QTest::addColumn<QString>("line");
        QTest::newRow("all") << std::optional<double>(0.0123) << std::optional<qint64>(1500)
                             << std::optional<double>(12345) << u"✓ 12,3 с · 1\u00a0500 токенов · $0.0123"_s;
        // A cost of zero is treated like an unknown one and not printed as "$0".
        QTest::newRow("zero cost") << std::optional<double>(0) << std::optional<qint64>() << std::optional<double>(800)
                                   << u"✓ 0,8 с"_s;
        QTest::newRow("nothing") << std::optional<double>() << std::optional<qint64>() << std::optional<double>()
                                 << u"✓ готово"_s;
    }
    void resultLine()
    {
        QFETCH(std::optional<double>, cost);
        QFETCH(std::optional<qint64>, tokens);
        QFETCH(std::optional<double>, durationMs);
        QTEST(ResultRow::line(cost, tokens, durationMs), "line");
    }

    // Days are compared by calendar date, not by hours passed: 23:59 on the 18th is under 16 hours
    // before `kNow` and still "yesterday". The year is written only when it differs from that of
    // `kNow`.
    void relativeDate_data()
    {
        QTest::addColumn<QDateTime>("date");
        QTest::addColumn<QString>("text");
        QTest::newRow("today") << QDateTime(QDate(2026, 12, 19), QTime(9, 5)) << u"сегодня, 09:05"_s;
        QTest::newRow("yesterday") << QDateTime(QDate(2026, 12, 18), QTime(23, 59)) << u"вчера, 23:59"_s;
        QTest::newRow("this year") << QDateTime(QDate(2026, 3, 3), QTime(12, 0)) << u"3 марта, 12:00"_s;
        QTest::newRow("another year") << QDateTime(QDate(2025, 12, 19), QTime(8, 1))
                                      << u"19 декабря 2025 г., 08:01"_s;
    }
    void relativeDate()
    {
        QFETCH(QDateTime, date);
        QTEST(relativeDateText(date, kNow), "text");
    }

    // The author stored with a message goes before the owner's name passed in. The owner's name
    // falls back to the default when there is no catalogue, when it names no owner, and when the
    // owner is an empty string.
    void userRows()
    {
        FeedRow::User user{u"u1"_s, u"Привет"_s, QDateTime(QDate(2026, 12, 19), QTime(10, 0)), std::nullopt};
        QCOMPARE(FeedRowView::authorLine(user, OwnerNameKey::defaultValue(), kNow), u"Вы · сегодня, 10:00"_s);
        QCOMPARE(FeedRowView::authorName(user, u"Анна"_s), u"Анна"_s);
        user.author = u"Борис"_s;
        QCOMPARE(FeedRowView::authorName(user, u"Анна"_s), u"Борис"_s);

        ModelCatalogue catalogue;
        QCOMPARE(OwnerNameKey::value(std::nullopt), u"Вы"_s);
        QCOMPARE(OwnerNameKey::value(catalogue), u"Вы"_s);
        catalogue.owner = QString();
        QCOMPARE(OwnerNameKey::value(catalogue), u"Вы"_s);
        catalogue.owner = u"Анна"_s;
        QCOMPARE(OwnerNameKey::value(catalogue), u"Анна"_s);
    }

    // The agent card needs both the tool name "Agent" and the flag set: without the flag the same
    // row looks like an ordinary tool, and with it a Bash row stays one.
    void looks()
    {
        ToolRow agent = tool(u"Agent"_s);
        QCOMPARE(FeedRowView::look(FeedRow(agent), true), FeedRowView::Look::agentCard);
        QCOMPARE(FeedRowView::look(FeedRow(agent), false), FeedRowView::Look::tool);
        QCOMPARE(FeedRowView::look(FeedRow(tool(u"Bash"_s)), true), FeedRowView::Look::tool);
        QCOMPARE(FeedRowView::look(FeedRow(FeedRow::Result{}), false), FeedRowView::Look::result);
        QCOMPARE(FeedRowView::look(FeedRow(FeedRow::Error{}), false), FeedRowView::Look::errorStep);
        QCOMPARE(FeedRowView::look(FeedRow(FeedRow::Thinking{}), false), FeedRowView::Look::thinking);
    }

    // Messages are half a point below the stored size and thinking one and a half: 20 gives 19.5
    // and 18.5. With nothing stored the sizes are those of 15. Zero would give −0.5 and −1.5, so
    // the floor takes over.
    void textSizes_data()
    {
        QTest::addColumn<std::optional<double>>("stored");
        QTest::addColumn<double>("message");
        QTest::addColumn<double>("thinking");
        QTest::newRow("default") << std::optional<double>() << 14.5 << 13.5;
        QTest::newRow("20") << std::optional<double>(20) << 19.5 << 18.5;
        QTest::newRow("zero") << std::optional<double>(0) << FeedTextSizes::floor << FeedTextSizes::floor;
        QTest::newRow("negative") << std::optional<double>(-40) << FeedTextSizes::floor << FeedTextSizes::floor;
        // Values that aren't finite count as not stored. Negative infinity shows the difference:
        // clamping would give the floor, but the default sizes are expected.
        QTest::newRow("nan") << std::optional<double>(std::nan("")) << 14.5 << 13.5;
        QTest::newRow("infinite") << std::optional<double>(-INFINITY) << 14.5 << 13.5;
    }
    void textSizes()
    {
        QFETCH(std::optional<double>, stored);
        const FeedTextSizes sizes = FeedTextSizes::fromStored(stored);
        QTEST(sizes.message(), "message");
        QTEST(sizes.thinking(), "thinking");
    }

    // Seconds are rounded before they are split into units, so "60 с" can't appear: 59.5 becomes
    // 60 and reads as 1 minute 0 seconds, and 3599.5 becomes a full hour. From an hour on the
    // seconds are dropped: 7265 is 2 h 1 min 5 s, shown as "2 ч 1 мин".
    void durations_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("0.4") << 0.4 << u"0 с"_s;
        QTest::newRow("59.5") << 59.5 << u"1 мин 0 с"_s;
        QTest::newRow("185") << 185.0 << u"3 мин 5 с"_s;
        QTest::newRow("3599.4") << 3599.4 << u"59 мин 59 с"_s;
        QTest::newRow("3599.5") << 3599.5 << u"1 ч 0 мин"_s;
        QTest::newRow("7265") << 7265.0 << u"2 ч 1 мин"_s;
    }
    void durations()
    {
        QFETCH(double, seconds);
        QTEST(agentDurationText(seconds), "text");
    }

    // The word for steps follows Russian plural rules: 21 goes like 1, but 11 and 112 take the
    // form for many. The word for tokens stays the same in these rows. From 1000 tokens are shown
    // in thousands with one decimal, and a zero decimal is left out; steps are never shortened.
    void counts_data()
    {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("tokens");
        QTest::addColumn<QString>("steps");
        QTest::newRow("1") << qint64(1) << u"1 токенов"_s << u"1 шаг"_s;
        QTest::newRow("3") << qint64(3) << u"3 токенов"_s << u"3 шага"_s;
        QTest::newRow("11") << qint64(11) << u"11 токенов"_s << u"11 шагов"_s;
        QTest::newRow("21") << qint64(21) << u"21 токенов"_s << u"21 шаг"_s;
        QTest::newRow("112") << qint64(112) << u"112 токенов"_s << u"112 шагов"_s;
        QTest::newRow("999") << qint64(999) << u"999 токенов"_s << u"999 шагов"_s;
        QTest::newRow("1000") << qint64(1000) << u"1 тыс. токенов"_s << u"1000 шагов"_s;
        QTest::newRow("12500") << qint64(12500) << u"12,5 тыс. токенов"_s << u"12500 шагов"_s;
        QTest::newRow("8420") << qint64(8420) << u"8,4 тыс. токенов"_s << u"8420 шагов"_s;
    }
    void counts()
    {
        QFETCH(qint64, count);
        QTEST(tokenCountText(count), "tokens");
        QTEST(stepCountText(count), "steps");
    }

    void agentFigures_data()
    {
        QTest::addColumn<SubagentRun>("agent");
        QTest::addColumn<QString>("meta");
        QTest::addColumn<QString>("word");
        QTest::addColumn<int>("tone");
        QTest::addColumn<bool>("silent");
        QTest::addColumn<bool>("accentBorder");

        SubagentRun working = run(SubagentRun::Status::running);
        working.startedAt = kNow.addSecs(-72);
        working.tokens = 8420;
        working.toolUses = 6;
        QTest::newRow("working") << working << u"1 мин 12 с · 8,4 тыс. токенов · 6 шагов"_s << u"работает"_s
                                 << int(AgentTone::ok) << false << true;

        // Paired with the next row: a running agent shows "0 с" from its first moment, while a
        // finished one whose duration rounds to zero shows no time at all.
        SubagentRun brief = run(SubagentRun::Status::running);
        brief.startedAt = kNow.addMSecs(-400);
        QTest::newRow("running 0.4 s") << brief << u"0 с"_s << u"работает"_s << int(AgentTone::ok) << false << true;

        SubagentRun finished = run(SubagentRun::Status::done);
        finished.durationMs = 400;
        QTest::newRow("finished 0.4 s") << finished << u"подробностей нет"_s << u"готово"_s
                                        << int(AgentTone::doneGrey) << false << false;

        // Reported tool uses go before counted steps even when they are zero, so the 7 steps stay
        // hidden. Once the field is reset the steps are used. The first row isn't touched by that,
        // since QtTest has already copied the value.
        SubagentRun reportedZero = run(SubagentRun::Status::done);
        reportedZero.durationMs = 0;
        reportedZero.toolUses = 0;
        reportedZero.steps = 7;
        QTest::newRow("reported zero tool uses win") << reportedZero << u"подробностей нет"_s << u"готово"_s
                                                     << int(AgentTone::doneGrey) << false << false;
        reportedZero.toolUses.reset();
        QTest::newRow("steps without tool uses") << reportedZero << u"7 шагов"_s << u"готово"_s
                                                 << int(AgentTone::doneGrey) << false << false;

        // Two hours of silence, but a failed agent is over and isn't expected to report, so the
        // status word stays and no silent dot appears.
        SubagentRun failed = run(SubagentRun::Status::failed, 7200);
        failed.durationMs = 0;
        QTest::newRow("old failure is not stale") << failed << u"подробностей нет"_s << u"ошибка"_s
                                                  << int(AgentTone::danger) << false << false;

        // An hour and a minute without news: the word changes, the silent dot appears and the
        // accent border goes. The reported 2000 ms give "2 с", not the 3670 seconds since the
        // start.
        SubagentRun quiet = run(SubagentRun::Status::background, 61 * 60);
        quiet.durationMs = 2000;
        QTest::newRow("quiet background") << quiet << u"2 с"_s << u"нет вестей"_s << int(AgentTone::accent) << true
                                          << false;

        SubagentRun stopped = run(SubagentRun::Status::stopped);
        stopped.durationMs = 5000;
        QTest::newRow("stopped") << stopped << u"5 с"_s << u"остановлен"_s << int(AgentTone::orange) << false << false;
    }
    void agentFigures()
    {
        QFETCH(SubagentRun, agent);
        QTEST(agentMetaText(agent, kNow), "meta");
        QTEST(agentStatusWord(agent, kNow), "word");
        // The tone is taken from the status alone, without the time, so an agent gone quiet keeps
        // its tone though its word changes.
        QTEST(int(agentStatusColor(agent.status)), "tone");
        QTEST(AgentCard::silentDot(agent, kNow), "silent");
        QTEST(AgentCard::accentBorder(agent, kNow), "accentBorder");
        QCOMPARE(AgentCard::statusInDanger(agent), agent.status == SubagentRun::Status::failed);
    }

    // The same run is filled in step by step, so the order of lines matters: first nothing to
    // tell, then the last tool, then a summary, which goes before the tool. The pulse needs an
    // agent that is both running and recently heard from.
    void agentCardLines()
    {
        SubagentRun r = run(SubagentRun::Status::running);
        QCOMPARE(AgentCard::activityLine(r, kNow), QString());
        r.lastTool = u"Grep"_s;
        QCOMPARE(AgentCard::activityLine(r, kNow), u"сейчас: Grep"_s);
        r.summary = u"Читает тесты"_s;
        QCOMPARE(AgentCard::activityLine(r, kNow), u"Читает тесты"_s);
        QCOMPARE(AgentCard::activityLine(run(SubagentRun::Status::running, 4000), kNow), QString());
        r.agentType = QString();
        QCOMPARE(AgentCard::typeText(r), QString());
        r.agentType = u"explorer"_s;
        QCOMPARE(AgentCard::typeText(r), u"explorer"_s);
        QVERIFY(AgentCard::pulses(r, kNow));
        QVERIFY(!AgentCard::pulses(run(SubagentRun::Status::done), kNow));
        QVERIFY(!AgentCard::pulses(run(SubagentRun::Status::running, 4000), kNow));
    }

    // No agents give no text. While none is active the button tells the total for the chat; as
    // soon as one is, it tells the number of active ones instead, here 1 of 3.
    void agentsButton()
    {
        QList<SubagentRun> agents;
        QCOMPARE(AgentsButton::text(agents, kNow), QString());
        for (int i = 0; i < 3; ++i)
            agents.append(run(SubagentRun::Status::done));
        QCOMPARE(AgentsButton::text(agents, kNow), u"Агенты: 3 за разговор"_s);
        agents[1].status = SubagentRun::Status::running;
        QCOMPARE(AgentsButton::text(agents, kNow), u"Агенты · 1"_s);
        QCOMPARE(AgentsButton::activeCount(agents, kNow), 1);
    }
};

} // namespace zuvex

// Starts only a QCoreApplication, so the tests run without a display. A test that builds a widget
// or measures a font can't be added here without changing this macro.
QTEST_GUILESS_MAIN(zuvex::TestFeedRows)
#include "tst_feed_rows.moc"
