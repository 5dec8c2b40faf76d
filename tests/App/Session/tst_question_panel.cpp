/*
 * Tests how answers to an agent's questions are collected, worded, sent and kept. The answer
 * state, texts and height rule are checked alone first, then the panel is driven against a
 * scripted console. In a panel test ask() pushes a question event, clicks and typed text fill the
 * answer, and the body the console received is compared. The panel hides as soon as an answer goes
 * out; a refusal brings it back with the input, and acceptance clears that input. The fixture
 * assigns options to questions by their vertical position, so its helpers need a panel that has
 * been laid out.
 */
#include "App/Kit/Theme.h"
#include "App/Session/QuestionPanel.h"
#include "App/Session/QuestionText.h"
#include "PanelFixture.h"
#include "ZuvexCore/Live/SessionController.h"
#include "ZuvexCore/Relay/UrlSession.h"
#include "ZuvexCore/Support/Clock.h"
#include "support/Shots.h"
#include "tools/console/HttpFault.h"

#include <QAbstractButton>
#include <QJsonArray>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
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
// Used both to read the recorded answers and to aim the fault at the same route.
const QString kAnswers = u"/api/sessions/{id}/answer"_s;

//! "label" or "label|description" per option.
QJsonObject questionJson(const QString& text, const QStringList& options, bool multi = false,
                         const QString& header = {})
{
    QJsonArray list;
    for (const QString& o : options) {
        // section() splits at the bar: the label is the part before the first one, and the
        // description is all that follows, so it may contain bars itself. "Да" has no bar and gets
        // no description key.
        QJsonObject option{{u"label"_s, o.section(u'|', 0, 0)}};
        if (o.contains(u'|'))
            option.insert(u"description"_s, o.section(u'|', 1));
        list.append(option);
    }
    QJsonObject q{{u"question"_s, text}, {u"multiSelect"_s, multi}, {u"options"_s, list}};
    // Left out when empty, so the JSON tests cover a missing header. The empty but present header
    // is tested on the model in submission_data.
    if (!header.isEmpty())
        q.insert(u"header"_s, header);
    return q;
}

QJsonObject questionEvent(const QString& id, const QJsonArray& questions)
{
    // One request id covers the whole list of questions, so a form is answered once, with a single
    // text.
    return QJsonObject{{u"type"_s, u"question"_s},
                       {u"payload"_s, QJsonObject{{u"requestId"_s, id}, {u"questions"_s, questions}}},
                       {u"ts"_s, kNow}};
}

PendingQuestion pending(const QList<AgentQuestion>& questions)
{
    return PendingQuestion{u"q"_s, questions};
}

AgentQuestion question(const QString& text, bool multi, std::optional<QString> header = std::nullopt)
{
    // A missing header and an empty one are different inputs here: nullopt makes the label fall
    // back to the question text, while "" is used as it is.
    return AgentQuestion{text, std::move(header), multi, {{u"A"_s, {}}, {u"B"_s, {}}, {u"C"_s, {}}}};
}

//! The question panel on the scripted chat.
struct Fixture : test::PanelFixture<QuestionPanel>
{
    explicit Fixture(bool dark = true) : PanelFixture(dark, 720, 300) {}

    bool ask(const QString& id, const QJsonArray& questions) { return push(questionEvent(id, questions)); }
    QList<QJsonValue> answers() const { return bodiesTo(kAnswers); }
    //! The option buttons of question `index`, in order.
    QList<QAbstractButton*> options(int index) const
    {
        // The lookup by name returns the buttons of the whole panel, so those of one question are
        // told apart by height on screen. For index 1 they lie between field 0 and field 1; index
        // 0 has no field above, and -1 lets even a button at y 0 count. The index must be below
        // the number of fields.
        QList<QAbstractButton*> all = panel->findChildren<QAbstractButton*>(u"questionOption"_s);
        QList<QAbstractButton*> out;
        const QList<QLineEdit*> fields = ownFields();
        // Options lie between the previous question's field and this question's field.
        for (QAbstractButton* b : all) {
            const int y = b->mapTo(panel.get(), QPoint()).y();
            const int top = index == 0 ? -1 : fields[index - 1]->mapTo(panel.get(), QPoint()).y();
            const int bottom = fields[index]->mapTo(panel.get(), QPoint()).y();
            if (y > top && y < bottom)
                out.append(b);
        }
        return out;
    }
    QAbstractButton* option(int index, const QString& label) const
    {
        for (QAbstractButton* b : options(index))
            if (b->text() == label)
                return b;
        // Null means that no option of this question has the label. The same label may occur in
        // several questions, since the search stays within one.
        return nullptr;
    }
    QStringList selected(int index) const
    {
        QStringList out;
        // The result follows the order of the buttons, not of the clicks. The click order shows
        // only in the text that is sent.
        for (QAbstractButton* b : options(index))
            if (b->property("selected").toBool())
                out.append(b->text());
        return out;
    }
    QList<QLineEdit*> ownFields() const
    {
        QList<QLineEdit*> out = panel->findChildren<QLineEdit*>(u"questionOwn"_s);
        // Sorted by position because findChildren follows the object tree. The positions are
        // mapped to the panel, since y() alone is relative to each field's own parent.
        std::sort(out.begin(), out.end(), [this](QLineEdit* a, QLineEdit* b) {
            return a->mapTo(panel.get(), QPoint()).y() < b->mapTo(panel.get(), QPoint()).y();
        });
        return out;
    }
    // Null when the panel has no submit button, which oneClickAnswers checks for.
    QPushButton* submit() const { return panel->findChild<QPushButton*>(u"questionSubmit"_s); }
    // Asks for both the question in the panel's state and its input fields, so the state alone
    // does not count as showing.
    bool showing() const { return panel->question().has_value() && !ownFields().isEmpty(); }
    void settle()
    {
        // The height the content needs depends on its width, so a resize can change the next size
        // hint. Repeating lets the two settle, and the last processEvents delivers the final
        // resize.
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            panel->resize(panel->width(), panel->sizeHint().height());
        }
        QCoreApplication::processEvents();
    }
};

//! Types text of any script key by key (QTest::keyClicks takes Latin-1 only).
void type(QWidget* widget, const QString& text)
{
    // A line edit inserts the text carried by the key event, so Key_unknown is enough for Cyrillic
    // letters. The text is sent one UTF-16 unit at a time.
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, c == u' ' ? Qt::Key_Space : Qt::Key_unknown, QString(c),
                            Qt::NoModifier);
}

QJsonObject answer(const QString& id, const QString& text)
{
    return QJsonObject{{u"requestId"_s, id}, {u"answer"_s, text}};
}

// The pair covers both variants in one form: several choices with a header, then a single choice
// without one, whose line is labelled with the question itself.
const QJsonArray twoQuestions{
    questionJson(u"Какие проверки оставить?"_s, {u"Юнит-тесты"_s, u"Линтер"_s, u"Сборка"_s}, true, u"Проверки"_s),
    questionJson(u"Куда выкладывать?"_s, {u"Стенд"_s, u"Прод"_s})};

} // namespace

class TestQuestionPanel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // ---- what the panel collects

    void picks_data()
    {
        QTest::addColumn<bool>("multi");
        QTest::addColumn<bool>("oneClick");
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<QStringList>("picked");
        // The first A adds, C adds, and the second A takes A out again, which leaves C.
        QTest::newRow("multi: A, C, A leaves C") << true << false << QStringList{u"A"_s, u"C"_s, u"A"_s}
                                                 << QStringList{u"C"_s};
        QTest::newRow("multi keeps the click order") << true << false << QStringList{u"B"_s, u"A"_s}
                                                     << QStringList{u"B"_s, u"A"_s};
        // With a single choice B replaces A, whereas the multi rows above would keep both.
        QTest::newRow("single: the last click") << false << false << QStringList{u"A"_s, u"B"_s}
                                                << QStringList{u"B"_s};
        QTest::newRow("single: the chosen again clears") << false << false << QStringList{u"A"_s, u"A"_s}
                                                         << QStringList();
        // Here a second click on A does not clear it as in the row before, because in this mode a
        // click is the answer itself and not a toggle.
        QTest::newRow("one click: the option alone") << false << true << QStringList{u"A"_s, u"A"_s}
                                                     << QStringList{u"A"_s};
    }
    void picks()
    {
        QFETCH(bool, multi);
        QFETCH(bool, oneClick);
        QFETCH(QStringList, clicks);
        QFETCH(QStringList, picked);
        QuestionText::Answers a;
        for (const QString& label : clicks)
            a.pick(label, 0, multi, oneClick);
        // value(0) returns an empty list for a missing key, so the cleared case passes whether the
        // entry is removed or just emptied.
        QCOMPARE(a.picks.value(0), picked);
        // There is one question, so the count is 1 with nothing picked and 0 otherwise.
        QCOMPARE(a.unanswered(pending({question(u"q"_s, multi)})), picked.isEmpty() ? 1 : 0);
    }

    void submission_data()
    {
        QTest::addColumn<PendingQuestion>("request");
        QTest::addColumn<QStringList>("picks0");
        QTest::addColumn<QString>("own0");
        QTest::addColumn<QStringList>("picks1");
        QTest::addColumn<QString>("own1");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("unanswered");
        // A lone single-choice question is answered with the bare text. The request with two
        // questions gives one "label: answer" line for each.
        const PendingQuestion single = pending({question(u"Что делать?"_s, false)});
        const PendingQuestion two = pending({question(u"Что?"_s, true, u"Шаг"_s), question(u"Где?"_s, false)});
        QTest::newRow("one click: the label") << single << QStringList{u"B"_s} << QString() << QStringList()
                                              << QString() << u"B"_s << 0;
        QTest::newRow("one click: typed text wins, trimmed")
            << single << QStringList{u"B"_s} << u"  своё  \n"_s << QStringList() << QString() << u"своё"_s << 0;
        // Three blanks trim to nothing and count as no typed text, so the pick A is used.
        QTest::newRow("one click: blanks typed fall back to picks")
            << single << QStringList{u"A"_s} << u"   "_s << QStringList() << QString() << u"A"_s << 0;
        // Picks are joined with a comma and a blank, and typed text is trimmed. The first line
        // takes the header "Шаг", the second has none and takes the question "Где?".
        QTest::newRow("form: header, else the question")
            << two << QStringList{u"A"_s, u"B"_s} << QString() << QStringList() << u"  x  "_s
            << u"Шаг: A, B\nГде?: x"_s << 0;
        // A blank typed text leaves the second question unanswered. Its line is still written,
        // with nothing after the colon and blank, and the count is 1.
        QTest::newRow("form: one unanswered") << two << QStringList{u"A"_s} << QString() << QStringList()
                                              << u" "_s << u"Шаг: A\nГде?: "_s << 1;
        // One question with several choices is still worded as a form, so it gets a label. The
        // empty header is used as that label, which leaves ": C".
        const PendingQuestion emptyHeader = pending({question(u"Что?"_s, true, u""_s)});
        QTest::newRow("form: an empty header still labels") << emptyHeader << QStringList{u"C"_s} << QString()
                                                            << QStringList() << QString() << u": C"_s << 0;
    }
    void submission()
    {
        QFETCH(PendingQuestion, request);
        QFETCH(QStringList, picks0);
        QFETCH(QString, own0);
        QFETCH(QStringList, picks1);
        QFETCH(QString, own1);
        QFETCH(QString, expected);
        QFETCH(int, unanswered);
        QuestionText::Answers a;
        a.picks.insert(0, picks0);
        a.own.insert(0, own0);
        // Rows with one question carry empty values in the columns of the second. They are not
        // stored, so the state has no entry for a question that does not exist.
        if (request.questions.size() > 1) {
            a.picks.insert(1, picks1);
            a.own.insert(1, own1);
        }
        QCOMPARE(a.submission(request), expected);
        QCOMPARE(a.unanswered(request), unanswered);
    }

    void texts()
    {
        // The index counts from zero and the shown number from one: index 2 of 3 reads "3 из 3".
        QCOMPARE(QuestionText::counter(0, 1), u"1 из 1"_s);
        QCOMPARE(QuestionText::counter(2, 3), u"3 из 3"_s);
        QCOMPARE(QuestionText::submitText(2), u"Ответить (осталось 2)"_s);
        QCOMPARE(QuestionText::submitText(0), u"Ответить на всё"_s);
    }

    void height_data()
    {
        QTest::addColumn<double>("space");
        QTest::addColumn<double>("content");
        QTest::addColumn<double>("expected");
        // The content height is capped by a limit: 42 % of the space, but at least 120, or 240
        // when the space is zero or negative. For 1000 the limit is 420; for 200 it would be 84
        // and is raised to 120. Content below the limit keeps its own height, so 150 stays 150,
        // yet nothing goes under 80, so 30 becomes 80.
        QTest::newRow("unmeasured screen, tall content") << 0.0 << 900.0 << 240.0;
        QTest::newRow("1000: 42 %") << 1000.0 << 900.0 << 420.0;
        QTest::newRow("200: at least 120") << 200.0 << 900.0 << 120.0;
        QTest::newRow("short content: its own height") << 1000.0 << 150.0 << 150.0;
        QTest::newRow("tiny content: 80") << 1000.0 << 30.0 << 80.0;
        QTest::newRow("negative space as unmeasured") << -5.0 << 900.0 << 240.0;
    }
    void height()
    {
        QFETCH(double, space);
        QFETCH(double, content);
        QFETCH(double, expected);
        // QCOMPARE compares doubles with a tolerance, so the percentage need not come out bit for
        // bit.
        QCOMPARE(QuestionText::panelHeight(space, content), expected);
    }

    // ---- the panel against the console

    void oneClickAnswers_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("byReturn");
        QTest::addColumn<QString>("sent");
        QTest::newRow("click sends the label") << QString() << false << u"Удалить тест"_s;
        // The text is typed first and an option clicked after it. The click triggers the sending,
        // but the typed text is what goes out.
        QTest::newRow("typed text wins over the click") << u"  оставить как есть "_s << false
                                                         << u"оставить как есть"_s;
        QTest::newRow("Return sends the typed text") << u" свой вариант  "_s << true << u"свой вариант"_s;
    }
    void oneClickAnswers()
    {
        QFETCH(QString, typed);
        QFETCH(bool, byReturn);
        QFETCH(QString, sent);
        Fixture f;
        QVERIFY(f.startLive());
        QVERIFY(f.ask(u"q-1"_s, {questionJson(u"Что сделать со старым тестом?"_s,
                                              {u"Обновить тест|Пароль сохраняется как введён"_s, u"Удалить тест"_s})}));
        QVERIFY(f.showing());
        // One question of one choice: no counter, no hint, no submit button.
        QVERIFY(!f.panel->findChild<QLabel*>(u"questionCounter"_s));
        QVERIFY(!f.panel->findChild<QLabel*>(u"questionHint"_s));
        QVERIFY(!f.submit());
        QCOMPARE(f.options(0).size(), 2);

        if (!typed.isEmpty())
            type(f.ownFields().first(), typed);
        if (byReturn)
            QTest::keyClick(f.ownFields().first(), Qt::Key_Return);
        else
            QTest::mouseClick(f.option(0, u"Удалить тест"_s), Qt::LeftButton);
        // Comparing the whole list also proves that one click or Return sent a single answer.
        QTRY_COMPARE(f.answers(), QList<QJsonValue>{answer(u"q-1"_s, sent)});
        QVERIFY(!f.controller->pendingQuestion().has_value());
        QVERIFY(!f.showing());
        QCOMPARE(f.controller->lastError(), std::nullopt);
        // The input is kept until the console has accepted the answer, as a refusal would need it
        // again, so it empties a little after the panel has gone.
        QTRY_VERIFY(f.panel->answers().isEmpty());
    }

    void emptyReturnSendsNothing()
    {
        Fixture f;
        QVERIFY(f.startLive());
        QVERIFY(f.ask(u"q-1"_s, {questionJson(u"Продолжать?"_s, {u"Да"_s, u"Нет"_s})}));
        type(f.ownFields().first(), u"   "_s);
        QTest::keyClick(f.ownFields().first(), Qt::Key_Return);
        QVERIFY(f.showing());
        // Return on blanks does more than send nothing: it also clears the field.
        QCOMPARE(f.ownFields().first()->text(), QString());
        // There is no event to wait for when nothing should happen, so the loop runs for 50 ms to
        // give an unwanted request time to arrive.
        QTest::qWait(50);
        QVERIFY(f.answers().isEmpty());
    }

    void formCollectsEveryQuestion()
    {
        Fixture f;
        QVERIFY(f.startLive());
        QVERIFY(f.ask(u"q-2"_s, twoQuestions));
        const QList<QLabel*> counters = f.panel->findChildren<QLabel*>(u"questionCounter"_s);
        QCOMPARE(counters.size(), 2);
        QCOMPARE(counters[0]->text(), u"1 из 2"_s);
        // The hint appears once for the whole form, while each question has its own counter.
        QCOMPARE(f.panel->findChildren<QLabel*>(u"questionHint"_s).size(), 1);
        QCOMPARE(f.submit()->text(), u"Ответить (осталось 2)"_s);
        QVERIFY(!f.submit()->isEnabled());

        // Four clicks: both options on, the first off again, then "Линтер" on. That leaves
        // "Сборка" picked before "Линтер", the order expected in the sent text below.
        QTest::mouseClick(f.option(0, u"Юнит-тесты"_s), Qt::LeftButton);
        QTest::mouseClick(f.option(0, u"Сборка"_s), Qt::LeftButton);
        QTest::mouseClick(f.option(0, u"Юнит-тесты"_s), Qt::LeftButton);
        QTest::mouseClick(f.option(0, u"Линтер"_s), Qt::LeftButton);
        // The same two picks in button order, where "Линтер" comes first.
        QCOMPARE(f.selected(0), (QStringList{u"Линтер"_s, u"Сборка"_s}));
        // The button counts open questions, not picks: two options chosen in the first question
        // settle just that one.
        QCOMPARE(f.submit()->text(), u"Ответить (осталось 1)"_s);
        QVERIFY(!f.submit()->isEnabled());
        // Ctrl+Return does nothing while a question is unanswered, nor does Return in form mode.
        f.ownFields()[1]->setFocus();
        QTest::keyClick(f.ownFields()[1], Qt::Key_Return, Qt::ControlModifier);
        QTest::keyClick(f.ownFields()[1], Qt::Key_Return);
        QVERIFY(f.showing());

        // A single choice in form mode: the chosen option clicked again clears it.
        QTest::mouseClick(f.option(1, u"Стенд"_s), Qt::LeftButton);
        QVERIFY(f.submit()->isEnabled());
        QTest::mouseClick(f.option(1, u"Стенд"_s), Qt::LeftButton);
        QCOMPARE(f.selected(1), QStringList());
        QCOMPARE(f.submit()->text(), u"Ответить (осталось 1)"_s);

        // Typed text alone answers the question, although its option was cleared just before.
        type(f.ownFields()[1], u"  только стенд  "_s);
        QCOMPARE(f.submit()->text(), u"Ответить на всё"_s);
        QVERIFY(f.submit()->isEnabled());
        // Enabling the button sends nothing by itself. In a form the answer leaves on submit or
        // Ctrl+Return.
        QVERIFY(f.answers().isEmpty());
        QTest::keyClick(f.ownFields()[1], Qt::Key_Return, Qt::ControlModifier);
        QTRY_COMPARE(f.answers(),
                     QList<QJsonValue>{
                         answer(u"q-2"_s, u"Проверки: Сборка, Линтер\nКуда выкладывать?: только стенд"_s)});
        QVERIFY(!f.showing());
    }

    void refusedAnswerComesBackWithTheInput()
    {
        Fixture f;
        QVERIFY(f.startLive());
        QVERIFY(f.ask(u"q-2"_s, twoQuestions));
        QTest::mouseClick(f.option(0, u"Сборка"_s), Qt::LeftButton);
        type(f.ownFields()[1], u"на стенд"_s);
        // Set before the submit and limited to one use, so the first attempt fails and the next
        // one reaches the console.
        f.console.addFault(HttpFault::route("POST", kAnswers).respond(Response::error(500, u"x"_s)).times(1));
        QTest::mouseClick(f.submit(), Qt::LeftButton);
        QVERIFY(!f.showing()); // gone at once, before the console answers
        QTRY_VERIFY(f.controller->lastError().has_value());
        QTRY_VERIFY(f.showing());
        // The pick and the typed text both survive the time the panel was hidden, and the button
        // counts them as answered without another click.
        QCOMPARE(f.selected(0), QStringList{u"Сборка"_s});
        QCOMPARE(f.ownFields()[1]->text(), u"на стенд"_s);
        QCOMPARE(f.submit()->text(), u"Ответить на всё"_s);

        // The same input answers again, and this time the console takes it.
        QTest::mouseClick(f.submit(), Qt::LeftButton);
        QTRY_COMPARE(f.answers().size(), 2);
        // The refused body is recorded as well. Equal bodies show that the restored input produces
        // exactly the same text.
        QCOMPARE(f.answers()[0], f.answers()[1]);
        QCOMPARE(f.answers()[1], QJsonValue(answer(u"q-2"_s, u"Проверки: Сборка\nКуда выкладывать?: на стенд"_s)));
        QTRY_VERIFY(f.panel->answers().isEmpty());
        QVERIFY(!f.showing());
    }

    void refusedOneClickKeepsThePick()
    {
        Fixture f;
        QVERIFY(f.startLive());
        QVERIFY(f.ask(u"q-1"_s, {questionJson(u"Продолжать?"_s, {u"Да"_s, u"Нет"_s})}));
        f.console.addFault(HttpFault::route("POST", kAnswers).respond(Response::error(500, u"x"_s)).times(1));
        QTest::mouseClick(f.option(0, u"Нет"_s), Qt::LeftButton);
        QTRY_VERIFY(f.controller->lastError().has_value());
        QTRY_VERIFY(f.showing());
        // After a refusal the clicked option is still marked, so the user sees what was tried. The
        // single recorded body shows that the answer had not been sent again on its own by then.
        QCOMPARE(f.selected(0), QStringList{u"Нет"_s});
        QCOMPARE(f.answers(), QList<QJsonValue>{answer(u"q-1"_s, u"Нет"_s)});
    }

    void newRequestStartsAfresh()
    {
        Fixture f;
        QVERIFY(f.startLive());
        QVERIFY(f.ask(u"q-2"_s, twoQuestions));
        QTest::mouseClick(f.option(0, u"Линтер"_s), Qt::LeftButton);
        type(f.ownFields()[1], u"стенд"_s);
        // The same questions under a new request id: nothing of the earlier input carries over.
        QVERIFY(f.ask(u"q-3"_s, twoQuestions));
        QCOMPARE(f.panel->question()->requestId, u"q-3"_s);
        QCOMPARE(f.selected(0), QStringList());
        QCOMPARE(f.ownFields()[1]->text(), QString());
        QCOMPARE(f.submit()->text(), u"Ответить (осталось 2)"_s);
        QVERIFY(f.panel->answers().isEmpty());
    }

    void scrollsInsideItsShare()
    {
        Fixture f;
        QVERIFY(f.startLive());
        QJsonArray many;
        // Six questions with three options each are taller than every limit tried below, so the
        // scroll height equals the limit: 42 % of 1000 is 420, 200 gives the minimum of 120, and 0
        // counts as unmeasured and gives 240.
        for (int i = 0; i < 6; ++i)
            many.append(questionJson(u"Вопрос "_s + QString::number(i + 1), {u"Да"_s, u"Нет"_s, u"Не знаю"_s}));
        QVERIFY(f.ask(u"q-4"_s, many));
        f.panel->setSpace(1000);
        f.settle();
        QCOMPARE(f.panel->scrollHeight(), 420);
        f.panel->setSpace(200);
        f.settle();
        QCOMPARE(f.panel->scrollHeight(), 120);
        f.panel->setSpace(0);
        f.settle();
        QCOMPARE(f.panel->scrollHeight(), 240);
        // A short panel is as tall as its content.
        QVERIFY(f.ask(u"q-5"_s, {questionJson(u"Продолжать?"_s, {u"Да"_s})}));
        f.panel->setSpace(1000);
        f.settle();
        auto* content = f.panel->findChild<QWidget*>(u"questionContent"_s);
        QVERIFY(f.panel->scrollHeight() < 240);
        // The expected height comes from the content's own layout at its current width, so the
        // check does not depend on fonts. It holds only while the content is at least 80 high, the
        // lower bound of the height rule.
        QCOMPARE(f.panel->scrollHeight(), content->layout()->totalHeightForWidth(content->width()));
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
        {
            // The inner block destroys this fixture, with its panel and console, before the one
            // for the form is created.
            Fixture f(dark);
            QVERIFY(f.startLive());
            QVERIFY(f.ask(u"q-1"_s, {questionJson(u"Что сделать со старым тестом?"_s,
                                                  {u"Обновить тест|Пароль сохраняется как введён, без обрезки пробелов"_s,
                                                   u"Удалить тест|Он проверяет поведение, которого больше нет"_s})}));
            f.panel->setSpace(760);
            f.panel->resize(720, 10);
            f.settle();
            test::saveShot(f.panel.get(), u"question-panel-one-"_s + suffix);
        }
        Fixture f(dark);
        QVERIFY(f.startLive());
        QVERIFY(f.ask(u"q-2"_s, twoQuestions));
        // Two picks in the first question and none in the second, so the picture shows chosen and
        // free options together with a submit button that is still waiting.
        QTest::mouseClick(f.option(0, u"Юнит-тесты"_s), Qt::LeftButton);
        QTest::mouseClick(f.option(0, u"Сборка"_s), Qt::LeftButton);
        f.panel->setSpace(760);
        f.panel->resize(720, 10);
        f.settle();
        test::saveShot(f.panel.get(), u"question-panel-form-wide-"_s + suffix);
        // The same panel and input are narrowed and settled again, so the two form pictures differ
        // only in width.
        f.panel->resize(380, 10);
        f.settle();
        test::saveShot(f.panel.get(), u"question-panel-form-small-"_s + suffix);
    }
};

} // namespace zuvex

// Supplies main() with a QApplication. The .moc file has to be included here, as the Q_OBJECT
// class is declared in this source and not in a header.
QTEST_MAIN(zuvex::TestQuestionPanel)
#include "tst_question_panel.moc"
