/*
 * Checks the assistant section: the rules for cards and people as plain functions, then the text,
 * board and people parts as widgets talking to a console run by the fixture. A widget test fills
 * `desk`, shows a part, waits until it is no longer loading, acts on its controls, and compares
 * both the recorded requests and what `desk` holds afterwards. Replies arrive through the event
 * loop, so effects of a request are awaited with QTRY_ macros, while effects due at once use plain
 * checks. Much of it guards one rule: data that failed to load must not be sent back over the real
 * data.
 */
#include "App/State/AssistantLogic.h"
#include "App/Cabinet/AssistantSection.h"
#include "App/Cabinet/AssistantTextPart.h"
#include "App/Cabinet/BoardPart.h"
#include "App/Cabinet/IconButton.h"
#include "App/Cabinet/KnownPart.h"
#include "App/Kit/KitLabel.h"
#include "App/Kit/MarkdownView.h"
#include "App/Kit/NamePrompt.h"
#include "App/Kit/SectionPieces.h"
#include "App/Kit/Segmented.h"
#include "App/Kit/Theme.h"
#include "CabinetFixture.h"
#include "support/Keyboard.h"
#include "support/Shots.h"
#include "tools/console/HttpFault.h"
#include "support/LookScope.h"

#include <QGraphicsOpacityEffect>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimeZone>

// people_data() puts KnownPerson values into a test table, which stores them by meta type. The
// macro specialises a global Qt template, so it stands outside the namespace and ahead of the
// first use.
Q_DECLARE_METATYPE(zuvex::KnownPerson)

using namespace Qt::StringLiterals;
using zuvex::console::HttpFault;
using zuvex::console::Response;

namespace zuvex {

namespace {

// Fills the fields in declaration order, so a change to the order in BoardCard has to be followed
// here. The date is fixed to match the one newCards() expects.
BoardCard card(const QString& id, const QString& bucket, const QString& text, bool done = false)
{
    return BoardCard{id, bucket, text, QString(), QString(), done, u"2026-12-18"_s};
}

// The same card in the form the console keeps and receives. The note is a parameter so that
// boardRoundTrip() can have a card with one.
QJsonObject cardJson(const QString& id, const QString& bucket, const QString& text, bool done = false,
                     const QString& note = QString())
{
    return QJsonObject{{u"id"_s, id},     {u"bucket"_s, bucket}, {u"text"_s, text},          {u"note"_s, note},
                       {u"due"_s, QString()}, {u"done"_s, done},     {u"ts"_s, u"2026-12-18"_s}};
}

// A missing user name or relation is nullopt, which is not the same as an empty string:
// people_data() and newPeople() both depend on the difference.
KnownPerson person(const QString& name, std::optional<QString> username = std::nullopt,
                   std::optional<QString> relation = std::nullopt)
{
    return KnownPerson{name, std::move(username), std::move(relation)};
}

QStringList ids(const QList<BoardCard>& cards)
{
    QStringList out;
    for (const BoardCard& c : cards)
        out << c.id + u':' + c.bucket + (c.done ? u"+"_s : QString());
    return out;
}

QStringList names(const QList<KnownPerson>& people)
{
    // "-" marks a person without a user name; one with an empty user name would end in a bare "@".
    QStringList out;
    for (const KnownPerson& p : people)
        out << p.name + u'@' + p.username.value_or(u"-"_s);
    return out;
}

//! The console's last saved list under `key`, as ids or names.
QJsonArray lastSent(const test::CabinetFixture& f, const QString& path, const QString& key)
{
    // With no request yet the result is an empty array, as last() may not be called on an empty
    // list.
    const QList<console::RecordedRequest> sent = f.requestsTo("POST", path);
    return sent.isEmpty() ? QJsonArray() : sent.last().json().toObject().value(key).toArray();
}

// Prompts appear some time after the click that asks for them, so this runs the event loop until a
// child with the name exists and is visible. It gives null when the wait times out.
template<class T>
T* waitForChild(QWidget* parent, const QString& name)
{
    T* found = nullptr;
    if (!QTest::qWaitFor([&] { return (found = parent->findChild<T*>(name)) && found->isVisible(); }))
        return nullptr;
    return found;
}

void answerPrompt(QWidget* owner, const QStringList& typed)
{
    auto* prompt = waitForChild<NamePrompt>(owner, u"namePrompt"_s);
    QVERIFY(prompt);
    // The text goes straight into the fields, without key events; newPersonByKeyboard() covers
    // real typing. The first entry is the name. The relation field is looked up only when a second
    // entry is given, because the prompt for a card has no use for one.
    prompt->field()->insert(typed.value(0));
    if (typed.size() > 1)
        prompt->findChild<QLineEdit*>(u"relationField"_s)->insert(typed.value(1));
    QTest::mouseClick(prompt->findChild<QPushButton*>(u"confirmButton"_s), Qt::LeftButton);
}

// Collects the texts in widget tree order, so a comparison checks which labels exist and how they
// are ordered.
QStringList labelsOf(QWidget* parent, const QString& name)
{
    QStringList out;
    for (KitLabel* l : parent->findChildren<KitLabel*>(name))
        out << l->text();
    return out;
}

} // namespace

// The early slots need no widgets and test the logic on its own. Every widget test builds its own
// fixture, so requests, faults and stored data do not leak from one test to the next.
class TestAssistantSection : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parts()
    {
        QStringList shown;
        // Raw values must survive the trip through fromRaw(). The list also fixes the order of the
        // parts and their labels.
        for (AssistantSection::Part part : AssistantSection::parts()) {
            shown << AssistantSection::rawValue(part) + u'=' + AssistantSection::label(part);
            QCOMPARE(AssistantSection::fromRaw(AssistantSection::rawValue(part)), part);
        }
        QCOMPARE(shown, (QStringList{u"memory=Память о хозяине"_s, u"rules=Правила"_s, u"board=Доска дел"_s,
                                     u"known=Кого знает"_s}));
        // Matching is case sensitive, and an unknown or null value gives no part instead of a
        // default.
        QCOMPARE(AssistantSection::fromRaw(u"Memory"_s), std::nullopt);
        QCOMPARE(AssistantSection::fromRaw(QString()), std::nullopt);
    }

    void buckets()
    {
        const QList<BoardCard> cards{card(u"1"_s, QString(), u"без корзины"_s), card(u"2"_s, u"watch"_s, u"w"_s),
                                     card(u"3"_s, u"later"_s, u"чужая корзина"_s), card(u"4"_s, u"todo"_s, u"t"_s, true)};
        QCOMPARE(ids(BoardLogic::cardsIn(cards, u"todo"_s)), (QStringList{u"1:"_s, u"4:todo+"_s}));
        QCOMPARE(ids(BoardLogic::cardsIn(cards, u"watch"_s)), QStringList{u"2:watch"_s});
        QVERIFY(BoardLogic::cardsIn(cards, u"important"_s).isEmpty());
        // The header takes its number from the caller and does not count cards itself.
        QCOMPARE(BoardLogic::header(u"todo"_s, 2), u"СДЕЛАТЬ · 2"_s);
        QCOMPARE(BoardLogic::header(u"important"_s, 10), u"ВАЖНОЕ · 10"_s);
        QCOMPARE(BoardLogic::buckets(), (QList<QString>{u"important"_s, u"todo"_s, u"watch"_s}));
    }

    void newCards_data()
    {
        // 01:30 in Moscow is still the day before in UTC.
        const QDateTime now(QDate(2026, 12, 19), QTime(1, 30), QTimeZone(QByteArrayLiteral("Europe/Moscow")));
        // A card's id is "c-" and the time in whole seconds. Two cards made within one second
        // would collide, so the later seconds are prepared here for the last row.
        const QString secs = QString::number(now.toSecsSinceEpoch());
        const QString next = QString::number(now.toSecsSinceEpoch() + 1);
        const QString third = QString::number(now.toSecsSinceEpoch() + 2);
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("taken");
        QTest::addColumn<QString>("id"); // empty: nothing added
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("now");
        QTest::newRow("trimmed") << u"  Позвонить в банк  "_s << QStringList() << u"c-"_s + secs << u"Позвонить в банк"_s << now;
        // Trimming takes spaces and tabs but not line breaks, so "\tx\n" becomes "x\n".
        QTest::newRow("tabs trimmed, a line break kept") << u"\tx\n"_s << QStringList() << u"c-"_s + secs << u"x\n"_s << now;
        QTest::newRow("spaces only") << u"   "_s << QStringList() << QString() << QString() << now;
        // The ids for this second and the next are both in use, so the search steps on twice and
        // settles on the third.
        QTest::newRow("id taken: the next free one")
            << u"x"_s << QStringList{u"c-"_s + secs, u"c-"_s + next} << u"c-"_s + third << u"x"_s << now;
    }
    void newCards()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, taken);
        QFETCH(QString, id);
        QFETCH(QString, text);
        QFETCH(QDateTime, now);
        QList<BoardCard> cards;
        for (const QString& t : taken)
            cards << card(t, u"todo"_s, u"old"_s);
        const std::optional<BoardCard> made = BoardLogic::newCard(typed, now, cards);
        // An empty expected id means that no card may come back, so this one check covers the
        // blank text as well.
        QCOMPARE(made.has_value(), !id.isEmpty());
        if (made)
            QCOMPARE(*made, (BoardCard{id, u"todo"_s, text, QString(), QString(), false, u"2026-12-18"_s}));
    }

    // Cards are found by id: a toggle and a move change the first of two alike, a delete both.
    void cardChanges()
    {
        // Two cards share the id "a" in different buckets. After the toggle and the move the first
        // is done and in "important", while the third is as it was.
        QList<BoardCard> cards{card(u"a"_s, u"todo"_s, u"1"_s), card(u"b"_s, u"todo"_s, u"2"_s),
                               card(u"a"_s, u"watch"_s, u"3"_s)};
        QVERIFY(BoardLogic::toggleDone(cards, u"a"_s));
        QVERIFY(BoardLogic::move(cards, u"a"_s, u"important"_s));
        QCOMPARE(ids(cards), (QStringList{u"a:important+"_s, u"b:todo"_s, u"a:watch"_s}));
        // An unknown id is reported as false, which lets a caller tell that there is nothing to
        // save.
        QVERIFY(!BoardLogic::toggleDone(cards, u"zz"_s));
        QVERIFY(!BoardLogic::move(cards, u"zz"_s, u"todo"_s));
        BoardLogic::remove(cards, u"a"_s);
        QCOMPARE(ids(cards), QStringList{u"b:todo"_s});
    }

    void people_data()
    {
        QTest::addColumn<KnownPerson>("a");
        QTest::addColumn<KnownPerson>("b");
        QTest::addColumn<bool>("same");
        // The relation plays no part in telling people apart: name and user name decide.
        QTest::newRow("same name, no user names") << person(u"Анна"_s) << person(u"Анна"_s, std::nullopt, u"сестра"_s) << true;
        QTest::newRow("same name and user name") << person(u"Анна"_s, u"ak"_s) << person(u"Анна"_s, u"ak"_s) << true;
        QTest::newRow("other user name") << person(u"Анна"_s, u"ak"_s) << person(u"Анна"_s, u"anna"_s) << false;
        QTest::newRow("one without a user name") << person(u"Анна"_s, u"ak"_s) << person(u"Анна"_s) << false;
        // Joined together, "Аннаak" with no user name and "Анна" with "ak" give the same text. The
        // two fields have to be compared separately.
        QTest::newRow("joined texts alike, people not") << person(u"Аннаak"_s) << person(u"Анна"_s, u"ak"_s) << false;
        // A user name that is present but empty differs from one that is absent.
        QTest::newRow("empty user name is one") << person(u"Анна"_s, QString()) << person(u"Анна"_s) << false;
    }
    void people()
    {
        QFETCH(KnownPerson, a);
        QFETCH(KnownPerson, b);
        QFETCH(bool, same);
        QCOMPARE(KnownLogic::samePerson(a, b), same);
        // forget() removes whatever counts as the same person as `a`. When `b` does too, Игорь is
        // left alone; otherwise `b` stays beside him.
        QList<KnownPerson> list{a, person(u"Игорь"_s), b};
        KnownLogic::forget(list, a);
        QCOMPARE(list.size(), same ? 1 : 2);
    }

    void newPeople()
    {
        // The name is trimmed but the relation is kept as typed, spaces included.
        QCOMPARE(KnownLogic::newPerson(u"  Анна\t"_s, u" сестра "_s), person(u"Анна"_s, std::nullopt, u" сестра "_s));
        QCOMPARE(KnownLogic::newPerson(u"Анна"_s, QString()), person(u"Анна"_s, std::nullopt, QString()));
        // A relation left blank is still present. knownPeople() shows the result: it is sent as ""
        // and not left out of the request.
        QVERIFY(KnownLogic::newPerson(u"Анна"_s, QString())->relation.has_value());
        QCOMPARE(KnownLogic::newPerson(u"   "_s, u"x"_s), std::nullopt);
        QCOMPARE(KnownLogic::meta(person(u"Анна"_s, u"ak"_s)), u"@ak"_s);
        QCOMPARE(KnownLogic::meta(person(u"Анна"_s)), QString());
    }

    void editsAndSavesTheMemory()
    {
        test::CabinetFixture f;
        f.desk->texts[u"memory"_s] = u"# Хозяин\n\nПишет по утрам."_s;
        AssistantTextPart part(f.store.get(), u"memory"_s, u"подсказка"_s);
        part.resize(700, 600);
        part.show();
        // Loading has begun by the time show() returns, before the event loop has run, so a part
        // on screen is not mistaken for one with an empty text.
        QVERIFY(part.loading());
        QTRY_VERIFY(!part.loading());
        QVERIFY(part.loaded());
        QVERIFY(!part.editing()); // a text opens rendered
        QCOMPARE(part.findChild<MarkdownView*>(u"textView"_s)->text(), u"# Хозяин\n\nПишет по утрам."_s);
        auto* save = part.findChild<QPushButton*>(u"saveButton"_s);
        // Saving is offered only when the editor differs from the stored text, and so far it does
        // not.
        QVERIFY(!save->isEnabled());

        part.findChild<Segmented*>(u"textMode"_s)->setSelection(true);
        part.setEditing(true);
        auto* editor = part.findChild<QPlainTextEdit*>(u"textEditor"_s);
        QVERIFY(editor->isVisible());
        editor->moveCursor(QTextCursor::End);
        editor->insertPlainText(u" Не звонить до 10."_s);
        QVERIFY(save->isEnabled());
        // The inserted text is 18 characters long with its leading space, so 18 backspaces bring
        // back exactly what was loaded. The button follows the comparison with that text, not a
        // mark that something was touched.
        for (int i = 0; i < 18; ++i)
            QTest::keyClick(editor, Qt::Key_Backspace);
        QVERIFY(!save->isEnabled()); // the loaded text again
        editor->insertPlainText(u" Не звонить до 10."_s);
        QTest::mouseClick(save, Qt::LeftButton);
        // The click only sends the text; `saved` turns true when the reply is in, which is why
        // this check waits and the ones after it do not.
        QTRY_VERIFY(part.saved());
        QVERIFY(part.findChild<KitLabel*>(u"savedNote"_s)->isVisible());
        QVERIFY(!save->isEnabled());
        QCOMPARE(f.desk->texts.value(u"memory"_s), u"# Хозяин\n\nПишет по утрам. Не звонить до 10."_s);
        // The body holds the whole text and nothing else; the part's name is in the path.
        QCOMPARE(f.requestsTo("POST", u"/api/old/assistant/memory"_s).first().json(),
                 QJsonValue(QJsonObject{{u"text"_s, u"# Хозяин\n\nПишет по утрам. Не звонить до 10."_s}}));

        // A failed save says why and leaves the button for another try; the next save clears it.
        f.console.addFault(HttpFault::route("POST", u"/api/old/assistant/{part}"_s)
                               .respond(Response::error(500, u"boom"_s)).times(1));
        // The editor must differ from the saved text again, or the button would be disabled and
        // the click would send nothing.
        editor->insertPlainText(u"!"_s);
        QTest::mouseClick(save, Qt::LeftButton);
        QTRY_VERIFY(part.failure().has_value());
        QVERIFY(!part.saved());
        QVERIFY(part.findChild<KitLabel*>(u"failureNote"_s)->isVisible());
        QVERIFY(save->isEnabled());
        QTest::mouseClick(save, Qt::LeftButton);
        // Checked without waiting: the old failure goes when the new save starts, not when it
        // succeeds.
        QVERIFY(!part.failure());
        QTRY_VERIFY(part.saved());
    }

    // What was typed while a save was on its way is not taken for saved.
    void editsDuringASave()
    {
        test::CabinetFixture f;
        f.desk->texts[u"rules"_s] = u"правило"_s;
        AssistantTextPart part(f.store.get(), u"rules"_s, u"подсказка"_s);
        part.show();
        QTRY_VERIFY(!part.loading());
        part.setEditing(true);
        auto* editor = part.findChild<QPlainTextEdit*>(u"textEditor"_s);
        editor->moveCursor(QTextCursor::End);
        editor->insertPlainText(u" одно"_s);
        // The delay holds the reply back long enough for the second insertion to happen while the
        // save is still open.
        f.console.addFault(HttpFault::route("POST", u"/api/old/assistant/{part}"_s).delay(300).times(1));
        part.save();
        editor->insertPlainText(u" и второе"_s);
        QTRY_VERIFY(part.saved());
        // What counts as stored is the text that was sent, not what the editor holds when the
        // reply comes. The editor now has " и второе" on top of it, so the button stays enabled
        // for the rest.
        QCOMPARE(part.stored(), u"правило одно"_s);
        QVERIFY(part.findChild<QPushButton*>(u"saveButton"_s)->isEnabled());
    }

    void emptyAndBlankTexts()
    {
        test::CabinetFixture f;
        f.desk->texts[u"rules"_s] = u"  \n"_s;
        // The desk was given no memory text, so this part loads an empty one, while the rules hold
        // two spaces and a line break. The two must open differently.
        AssistantTextPart memory(f.store.get(), u"memory"_s, u"подсказка"_s);
        memory.show();
        QTRY_VERIFY(!memory.loading());
        QVERIFY(memory.editing()); // nothing yet: the editor at once
        // An empty editor equals the empty stored text, so there is nothing to save yet.
        QVERIFY(!memory.findChild<QPushButton*>(u"saveButton"_s)->isEnabled());
        AssistantTextPart rules(f.store.get(), u"rules"_s, u"подсказка"_s);
        rules.show();
        QTRY_VERIFY(!rules.loading());
        QVERIFY(!rules.editing());
        QVERIFY(rules.findChild<MarkdownView*>(u"textView"_s)->isVisible()); // blank is not empty
        QVERIFY(!rules.findChild<KitLabel*>(u"emptyText"_s)->isVisible());
    }

    // A text that did not load can never be saved over the real one.
    void failedLoadBlocksSaving()
    {
        test::CabinetFixture f;
        f.desk->texts[u"memory"_s] = u"настоящий текст"_s;
        // No times() here, so the fault holds for the whole test and no later read could rescue
        // the load.
        f.console.addFault(HttpFault::route("GET", u"/api/old/assistant/{part}"_s).respond(Response::error(503, u"down"_s)));
        AssistantTextPart part(f.store.get(), u"memory"_s, u"подсказка"_s);
        part.show();
        QTRY_VERIFY(!part.loading());
        QVERIFY(!part.loaded());
        QVERIFY(part.loadFailure().has_value());
        auto* note = part.findChild<KitLabel*>(u"failureNote"_s);
        QVERIFY(note->isVisible());
        // Two sentences, a full stop between them.
        QCOMPARE(note->text(), u"Текст не загрузился: down. Сохранение отключено, чтобы не затереть настоящий текст."_s);
        // Editing is still possible after a failed load, and the text now differs from the empty
        // stored one. The button must stay disabled all the same.
        part.setEditing(true);
        part.findChild<QPlainTextEdit*>(u"textEditor"_s)->insertPlainText(u"чужое"_s);
        auto* save = part.findChild<QPushButton*>(u"saveButton"_s);
        QVERIFY(!save->isEnabled());
        // Calls save() directly, past the disabled button, to prove that the refusal is in the
        // method too.
        part.save();
        // A request that must not happen cannot be waited for, so the test gives it a moment to
        // turn up before looking.
        QTest::qWait(100);
        QVERIFY(f.requestsTo("POST", u"/api/old/assistant/memory"_s).isEmpty());
        QCOMPARE(f.desk->texts.value(u"memory"_s), u"настоящий текст"_s);
    }

    // Each part is made anew when its segment is chosen and its text read again, except a text with
    // unsaved edits: that one comes back as it was left, nothing read over it.
    void switchingParts()
    {
        test::CabinetFixture f;
        f.desk->texts[u"rules"_s] = u"правила"_s;
        AssistantSection section(f.store.get());
        section.resize(760, 600);
        section.show();
        QCOMPARE(section.part(), AssistantSection::Part::memory);
        // Waits for the first part's read to be recorded, as the later checks on the same path
        // count up from it.
        QTRY_COMPARE(f.requestsTo("GET", u"/api/old/assistant/memory"_s).size(), 1);
        section.setPart(AssistantSection::Part::rules);
        auto* rules = qobject_cast<AssistantTextPart*>(section.partView());
        QVERIFY(rules);
        // The edits may only start after the load, otherwise there would be no loaded text for
        // them to differ from.
        QTRY_VERIFY(!rules->loading());
        rules->setEditing(true);
        rules->findChild<QPlainTextEdit*>(u"textEditor"_s)->moveCursor(QTextCursor::End);
        rules->findChild<QPlainTextEdit*>(u"textEditor"_s)->insertPlainText(u" и ещё"_s);
        section.setPart(AssistantSection::Part::board);
        QVERIFY(qobject_cast<BoardPart*>(section.partView()));
        // The edited part is hidden and kept alive, which is why the pointer may be used again
        // further down.
        QVERIFY(!rules->isVisible());
        QTRY_COMPARE(f.requestsTo("GET", u"/api/old/assistant/board"_s).size(), 1);
        section.setPart(AssistantSection::Part::rules);
        // The same widget comes back, with its editor open and its text intact. The read count of
        // one below shows that nothing was fetched meanwhile.
        QCOMPARE(section.partView(), rules);
        QVERIFY(rules->isVisible());
        QVERIFY(rules->editing());
        QCOMPARE(rules->findChild<QPlainTextEdit*>(u"textEditor"_s)->toPlainText(), u"правила и ещё"_s);
        QVERIFY(rules->canSave());
        QCOMPARE(f.requestsTo("GET", u"/api/old/assistant/rules"_s).size(), 1);
        // A part left without edits is read again on its return.
        section.setPart(AssistantSection::Part::memory);
        QTRY_COMPARE(f.requestsTo("GET", u"/api/old/assistant/memory"_s).size(), 2);
        // Saved, the text is no longer kept apart: its next return reads it again.
        section.setPart(AssistantSection::Part::rules);
        QCOMPARE(section.partView(), rules);
        rules->save();
        QTRY_COMPARE(f.desk->texts.value(u"rules"_s), u"правила и ещё"_s);
        // The desk has the new text before the part has seen the reply. Switching away in between
        // would still find unsaved text and keep the old widget, so the test waits for the part
        // itself.
        QTRY_VERIFY(!rules->hasUnsavedText());
        section.setPart(AssistantSection::Part::known);
        QVERIFY(qobject_cast<KnownPart*>(section.partView()));
        section.setPart(AssistantSection::Part::rules);
        // Once saved and left, the part is built anew. The old pointer is only compared here and
        // must not be followed.
        QVERIFY(section.partView() != rules);
        QTRY_COMPARE(f.requestsTo("GET", u"/api/old/assistant/rules"_s).size(), 2);
    }

    void boardRoundTrip()
    {
        test::CabinetFixture f;
        f.desk->cards = QJsonArray{cardJson(u"c-1"_s, u"important"_s, u"Продлить аренду"_s, false, u"до пятницы"_s),
                                   cardJson(u"c-2"_s, QString(), u"Ответить бухгалтеру"_s, true),
                                   cardJson(u"c-3"_s, u"someday"_s, u"Чужая корзина"_s)};
        BoardPart board(f.store.get());
        board.resize(700, 600);
        board.show();
        QTRY_VERIFY(!board.loading());
        QVERIFY(board.loaded());
        // A bucket without cards gets no header, so "watch" is missing until a card is moved
        // there.
        QCOMPARE(labelsOf(&board, u"bucketHeader"_s), (QStringList{u"ВАЖНОЕ · 1"_s, u"СДЕЛАТЬ · 1"_s}));
        const QList<RowItem*> rows = board.findChildren<RowItem*>(u"cardRow"_s);
        QCOMPARE(rows.size(), 2); // the unknown bucket is not shown
        // A done card is dimmed through an opacity effect; an open card has no effect at all, not
        // one set to full opacity.
        QVERIFY(!rows.at(0)->graphicsEffect());
        auto* dim = qobject_cast<QGraphicsOpacityEffect*>(rows.at(1)->graphicsEffect());
        QVERIFY(dim);
        QCOMPARE(dim->opacity(), 0.5);
        QCOMPARE(rows.at(1)->findChild<IconButton*>(u"doneButton"_s)->help(), u"Вернуть в работу"_s);
        QCOMPARE(rows.at(0)->findChild<IconButton*>(u"doneButton"_s)->help(), u"Отметить сделанным"_s);

        // Add: the trimmed text first among the cards, sent whole with the unknown bucket's card.
        QTest::mouseClick(board.findChild<QPushButton*>(u"addCardButton"_s), Qt::LeftButton);
        answerPrompt(&board, {u"  Купить билеты  "_s});
        QTRY_COMPARE(f.requestsTo("POST", u"/api/old/assistant/board"_s).size(), 1);
        QJsonArray sent = lastSent(f, u"/api/old/assistant/board"_s, u"cards"_s);
        // Three cards from the desk and the new one. Sending just the visible cards would give
        // three and wipe the card in "someday".
        QCOMPARE(sent.size(), 4);
        QCOMPARE(sent.at(0).toObject().value(u"text"_s).toString(), u"Купить билеты"_s);
        QCOMPARE(sent.at(0).toObject().value(u"bucket"_s).toString(), u"todo"_s);
        QCOMPARE(sent.at(3).toObject().value(u"bucket"_s).toString(), u"someday"_s);
        QTRY_COMPARE(labelsOf(&board, u"bucketHeader"_s), (QStringList{u"ВАЖНОЕ · 1"_s, u"СДЕЛАТЬ · 2"_s}));
        // Each change is followed by another read. The next step waits for it, so that it works on
        // the new rows and not on ones about to be replaced.
        QTRY_VERIFY(!board.loading());

        // Done, moved, deleted: each sent whole and read again.
        RowItem* lease = board.findChildren<RowItem*>(u"cardRow"_s).first();
        QTest::mouseClick(lease->findChild<IconButton*>(u"doneButton"_s), Qt::LeftButton);
        QTRY_COMPARE(f.requestsTo("POST", u"/api/old/assistant/board"_s).size(), 2);
        // The lease is at index 1 because the new card was put in front of it.
        QCOMPARE(lastSent(f, u"/api/old/assistant/board"_s, u"cards"_s).at(1).toObject().value(u"done"_s).toBool(), true);
        QTRY_VERIFY(!board.loading());
        // The rows were rebuilt by the read, so the earlier pointer is stale and the row is looked
        // up again. It is still the first, as "important" is shown on top.
        lease = board.findChildren<RowItem*>(u"cardRow"_s).first();
        auto* menu = lease->findChild<QMenu*>(u"bucketMenu"_s);
        QCOMPARE(menu->actions().size(), 3);
        QCOMPARE(menu->actions().at(2)->text(), u"Присматривать"_s);
        // Triggering the action directly avoids opening the menu, which would run its own event
        // loop.
        menu->actions().at(2)->trigger();
        QTRY_COMPARE(f.requestsTo("POST", u"/api/old/assistant/board"_s).size(), 3);
        // The move emptied "important", so its header is gone, and "watch" now has one. That is
        // the last bucket shown, which makes its row the last in the list.
        QTRY_COMPARE(labelsOf(&board, u"bucketHeader"_s), (QStringList{u"СДЕЛАТЬ · 2"_s, u"ПРИСМАТРИВАТЬ · 1"_s}));
        QTRY_VERIFY(!board.loading());
        RowItem* watched = board.findChildren<RowItem*>(u"cardRow"_s).last();
        QTest::mouseClick(watched->findChild<IconButton*>(u"removeButton"_s), Qt::LeftButton);
        QTRY_COMPARE(f.requestsTo("POST", u"/api/old/assistant/board"_s).size(), 4);
        // Four cards less the removed one. The loop below makes sure that it was the right one, as
        // a count alone would not.
        QTRY_COMPARE(f.desk->cards.size(), 3);
        QTRY_COMPARE(labelsOf(&board, u"bucketHeader"_s), QStringList{u"СДЕЛАТЬ · 2"_s});
        for (const QJsonValue& c : f.desk->cards)
            QVERIFY(c.toObject().value(u"id"_s).toString() != u"c-1"_s);

        // A blank text sends nothing.
        QTest::mouseClick(board.findChild<QPushButton*>(u"addCardButton"_s), Qt::LeftButton);
        answerPrompt(&board, {u"   "_s});
        QTest::qWait(100);
        QCOMPARE(f.requestsTo("POST", u"/api/old/assistant/board"_s).size(), 4);
    }

    // A board that did not load cannot be changed, so its short list is never sent.
    void failedBoardLoad()
    {
        test::CabinetFixture f;
        f.desk->cards = QJsonArray{cardJson(u"c-1"_s, u"todo"_s, u"настоящее дело"_s)};
        // Only the first read fails. The console is healthy afterwards, so a wrongly sent list
        // would really reach the desk and the last check would notice it.
        f.console.addFault(HttpFault::route("GET", u"/api/old/assistant/board"_s).respond(Response::error(502, u"x"_s)).times(1));
        BoardPart board(f.store.get());
        board.show();
        QTRY_VERIFY(!board.loading());
        QVERIFY(!board.loaded());
        QVERIFY(board.findChild<KitLabel*>(u"boardFailure"_s)->isVisible());
        QCOMPARE(board.findChild<KitLabel*>(u"boardFailure"_s)->text(),
                 u"Доска не загрузилась: x. Менять её можно, когда она загрузится."_s);
        QVERIFY(!board.findChild<QPushButton*>(u"addCardButton"_s)->isEnabled());
        // Goes round the disabled button: add() itself has to refuse while the board is not
        // loaded.
        board.add(u"новое"_s);
        QTest::qWait(100);
        QVERIFY(f.requestsTo("POST", u"/api/old/assistant/board"_s).isEmpty());
        QCOMPARE(f.desk->cards.size(), 1);
    }

    // Signed out after a read: a change sends nothing and reads back an empty board, under the
    // click of the row's own button.
    void signedOutBoard()
    {
        test::CabinetFixture f;
        f.desk->cards = QJsonArray{cardJson(u"c-1"_s, u"todo"_s, u"дело"_s)};
        BoardPart board(f.store.get());
        board.show();
        QTRY_VERIFY(!board.loading());
        f.store->signOut();
        QTest::mouseClick(board.findChild<IconButton*>(u"doneButton"_s), Qt::LeftButton);
        // Checked at once, without waiting: signed out, there is no reply to wait for, so the
        // board is emptied within the click itself. The clicked row has to leave the tree while
        // its button's signal is still being handled.
        QVERIFY(board.cards().isEmpty());
        QVERIFY(board.findChildren<RowItem*>(u"cardRow"_s).isEmpty());
        QVERIFY(!board.findChild<QPushButton*>(u"addCardButton"_s)->isEnabled());
        QVERIFY(f.requestsTo("POST", u"/api/old/assistant/board"_s).isEmpty());
    }

    void knownPeople()
    {
        test::CabinetFixture f;
        // Two people share a name and differ in user name; the third has a name equal to the first
        // one's name and user name joined.
        f.desk->known = QJsonArray{QJsonObject{{u"name"_s, u"Анна"_s}, {u"username"_s, u"ak"_s}, {u"relation"_s, u"бухгалтер"_s}},
                                   QJsonObject{{u"name"_s, u"Анна"_s}, {u"username"_s, u"anna"_s}},
                                   QJsonObject{{u"name"_s, u"Аннаak"_s}}};
        KnownPart known(f.store.get());
        known.resize(700, 500);
        known.show();
        QTRY_VERIFY(!known.loading());
        QList<RowItem*> rows = known.findChildren<RowItem*>(u"personRow"_s);
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows.at(0)->findChild<KitLabel*>(u"meta"_s)->text(), u"@ak"_s);
        QCOMPARE(rows.at(0)->findChild<KitLabel*>(u"subtitle"_s)->text(), u"бухгалтер"_s);
        // Without a user name the label is not created at all, so there is no empty one taking up
        // room.
        QVERIFY(!rows.at(2)->findChild<KitLabel*>(u"meta"_s));

        // Forgetting one Анна keeps the other and the one whose joined text is the same.
        QTest::mouseClick(rows.at(0)->findChild<IconButton*>(u"forgetButton"_s), Qt::LeftButton);
        QTRY_COMPARE(f.requestsTo("POST", u"/api/old/assistant/known"_s).size(), 1);
        // Reads the part's own list after the save, so it covers the reply and the read that
        // follows, not just the request.
        QTRY_COMPARE(names(known.people()), (QStringList{u"Анна@anna"_s, u"Аннаak@-"_s}));

        // Added with spaces round the name and a blank relation: the relation is sent as "".
        QTRY_VERIFY(!known.loading());
        QTest::mouseClick(known.findChild<QPushButton*>(u"addPersonButton"_s), Qt::LeftButton);
        answerPrompt(&known, {u"  Игорь  "_s});
        QTRY_COMPARE(f.requestsTo("POST", u"/api/old/assistant/known"_s).size(), 2);
        const QJsonArray sent = lastSent(f, u"/api/old/assistant/known"_s, u"known"_s);
        // Compares the whole object: a person added by hand has no "username" key at all, while
        // the blank relation is there as an empty string.
        QCOMPARE(sent.last().toObject(), (QJsonObject{{u"name"_s, u"Игорь"_s}, {u"relation"_s, QString()}}));
        QTRY_COMPARE(known.findChildren<RowItem*>(u"personRow"_s).size(), 3);
        // After the round trip an empty relation gives no subtitle, just as a missing one would.
        QVERIFY(!known.findChildren<RowItem*>(u"personRow"_s).last()->findChild<KitLabel*>(u"subtitle"_s));

        QTRY_VERIFY(!known.loading());
        QTest::mouseClick(known.findChild<QPushButton*>(u"addPersonButton"_s), Qt::LeftButton);
        answerPrompt(&known, {u"Вера"_s, u" сестра "_s});
        QTRY_COMPARE(f.requestsTo("POST", u"/api/old/assistant/known"_s).size(), 3);
        // The spaces typed round the relation reach the console unchanged, unlike those round a
        // name.
        QCOMPARE(lastSent(f, u"/api/old/assistant/known"_s, u"known"_s).last().toObject().value(u"relation"_s).toString(),
                 u" сестра "_s);
    }

    // "Новый человек" by keyboard alone: the name field has the focus, Tab goes on to the
    // relation, then to the buttons as they read, and Return adds the person.
    void newPersonByKeyboard()
    {
        test::CabinetFixture f;
        KnownPart known(f.store.get());
        known.resize(700, 500);
        known.show();
        // Keyboard focus depends on an active window, so the test waits for activation here and
        // again for the prompt.
        QVERIFY(QTest::qWaitForWindowActive(&known));
        QTRY_VERIFY(!known.loading());
        auto* add = known.findChild<QPushButton*>(u"addPersonButton"_s);
        add->setFocus();
        // Space presses the focused button, which opens the prompt without the mouse.
        QTest::keyClick(add, Qt::Key_Space);
        auto* prompt = waitForChild<NamePrompt>(&known, u"namePrompt"_s);
        QVERIFY(prompt);
        QVERIFY(QTest::qWaitForWindowActive(prompt));
        QTRY_COMPARE(QApplication::focusWidget(), prompt->field());
        const QList<QWidget*> walk = test::tabWalk(prompt);
        // Four stops: the two fields and then two buttons. Another focusable widget in the prompt
        // would change this count.
        QCOMPARE(walk.size(), 4);
        QCOMPARE(walk[1], prompt->findChild<QLineEdit*>(u"relationField"_s));
        QVERIFY2(test::readingOrderFault(walk).isEmpty(), qPrintable(test::readingOrderFault(walk)));
        // The walk has to end where it began, because the typing below starts in the name field.
        QTRY_COMPARE(QApplication::focusWidget(), prompt->field());

        test::typeText(prompt->field(), u"Вера"_s);
        QTest::keyClick(prompt->field(), Qt::Key_Tab);
        // Types into whatever has the focus after Tab instead of naming the field. If Tab went
        // elsewhere, the relation in the request would be wrong.
        test::typeText(QApplication::focusWidget(), u"сестра"_s);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_COMPARE(f.requestsTo("POST", u"/api/old/assistant/known"_s).size(), 1);
        QCOMPARE(lastSent(f, u"/api/old/assistant/known"_s, u"known"_s).last().toObject(),
                 (QJsonObject{{u"name"_s, u"Вера"_s}, {u"relation"_s, u"сестра"_s}}));
    }

    void failedKnownLoad()
    {
        test::CabinetFixture f;
        f.desk->known = QJsonArray{QJsonObject{{u"name"_s, u"Анна"_s}}};
        // The connection is dropped without a reply, unlike the error status used for the board. A
        // read can fail either way and has to block changes in both cases.
        f.console.addFault(HttpFault::route("GET", u"/api/old/assistant/known"_s).drop().times(1));
        KnownPart known(f.store.get());
        known.show();
        QTRY_VERIFY(!known.loading());
        QVERIFY(!known.loaded());
        QVERIFY(known.findChild<KitLabel*>(u"knownFailure"_s)->isVisible());
        // The reason for a dropped connection is not fixed by this test, so just the sentence
        // after it is compared, with the full stop that parts the two.
        QVERIFY(known.findChild<KitLabel*>(u"knownFailure"_s)->text().contains(u". Менять его можно"_s));
        // Both ways of changing the list are tried, though the person to forget was not loaded.
        // Either could otherwise send a list that lacks the real people.
        known.add(u"Игорь"_s, QString());
        known.forget(person(u"Анна"_s));
        QTest::qWait(100);
        QVERIFY(f.requestsTo("POST", u"/api/old/assistant/known"_s).isEmpty());
    }

    // Saves pictures of the parts in both looks and compares none of them. What can fail here is a
    // part that does not finish loading.
    void shots()
    {
        for (bool dark : {true, false}) {
            test::CabinetFixture f;
            f.desk->loadDemo();
            // The look is set before the section is built, so its widgets are created with the
            // right colours.
            test::useLook(dark);
            const QString suffix = dark ? u"-dark"_s : u"-light"_s;
            AssistantSection section(f.store.get());
            // Shown as a window of its own, the section has no parent to paint behind it, so it
            // fills its background itself.
            section.setAutoFillBackground(true);
            section.resize(860, 620);
            section.show();
            // A new section opens on the memory part, so the cast gives a text part without
            // choosing one first.
            auto* memory = qobject_cast<AssistantTextPart*>(section.partView());
            QTRY_VERIFY(!memory->loading());
            QTest::qWait(300); // the switch's pill has slid
            test::saveShot(&section, u"assistant-memory"_s + suffix);
            memory->setEditing(true);
            QTest::qWait(300); // the switch's pill has slid
            test::saveShot(&section, u"assistant-memory-edit"_s + suffix);
            section.setPart(AssistantSection::Part::board);
            auto* board = qobject_cast<BoardPart*>(section.partView());
            QTRY_VERIFY(!board->loading());
            QTest::qWait(300); // the switch's pill has slid
            test::saveShot(&section, u"assistant-board"_s + suffix);
            section.setPart(AssistantSection::Part::known);
            auto* known = qobject_cast<KnownPart*>(section.partView());
            QTRY_VERIFY(!known->loading());
            // The last picture is taken at a smaller size, to show how the rows and the switch fit
            // a narrow window.
            section.resize(520, 460);
            QTest::qWait(300); // the switch's pill has slid
            test::saveShot(&section, u"assistant-known-small"_s + suffix);
        }
    }
};

} // namespace zuvex

// These tests need widgets, focus and windows, so main() has to create the application object. The
// .moc include must follow the class, since it holds the meta-object code for it.
QTEST_MAIN(zuvex::TestAssistantSection)
#include "tst_assistant_section.moc"
