/*
 * Checks the digit cells and the password field, first through static functions fed with tables of
 * inputs, then through key, mouse and clipboard events on shown windows. A slot ending in _data
 * supplies the rows for the slot of the same name, which runs once per row. The event tests find
 * the inner line edit by its object name and read results through the widget's accessors and
 * signal spies. The steps of typingAndPasting depend on their order, because text and signal
 * counts carry over from one step to the next.
 */
#include "App/Kit/CodeCells.h"
#include "App/Kit/PasswordField.h"
#include "App/Kit/Symbols.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace zuvex;

class FieldsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void filterInput_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("complete");
        QTest::newRow("typed with a letter") << u"12a3"_s << u"123"_s << false;
        QTest::newRow("pasted with a space") << u"123 456"_s << u"123456"_s << true;
        // Digits beyond the sixth are cut from the end, so 12345678 keeps 123456 and still counts
        // as complete.
        QTest::newRow("eight digits") << u"12345678"_s << u"123456"_s << true;
        // Digits of other scripts are kept as written, not turned into ASCII, and six of them
        // complete the code.
        QTest::newRow("Arabic-Indic digits") << u"\u0661\u0662\u0663\u0664\u0665\u0666"_s
                                             << u"\u0661\u0662\u0663\u0664\u0665\u0666"_s << true;
        QTest::newRow("superscripts") << u"\u00B9\u00B2\u00B3"_s << u"\u00B9\u00B2\u00B3"_s << false;
        QTest::newRow("letters only") << u"abc"_s << QString() << false;
        // The second character takes two UTF-16 units. It must survive whole, and the result is
        // still too short to be complete.
        QTest::newRow("digit beyond the BMP") << u"1\U0001D7D8"_s << u"1\U0001D7D8"_s << false;
    }

    void filterInput()
    {
        QFETCH(QString, input);
        const auto f = CodeCells::filterInput(input);
        QTEST(f.code, "code");
        QTEST(f.complete, "complete");
    }

    void activeCell_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("focused");
        QTest::addColumn<int>("active");
        // The active cell is the next one to fill, so its index equals the length. From six digits
        // on it stays at 5, the last cell, and without focus it is -1.
        QTest::newRow("empty") << 0 << true << 0;
        QTest::newRow("three") << 3 << true << 3;
        QTest::newRow("six") << 6 << true << 5;
        QTest::newRow("seven") << 7 << true << 5;
        QTest::newRow("no focus") << 3 << false << -1;
    }

    void activeCell()
    {
        QFETCH(int, length);
        QFETCH(bool, focused);
        QTEST(CodeCells::activeCell(length, focused), "active");
    }

    void typingAndPasting()
    {
        QWidget window;
        auto* cells = new CodeCells(false, &window);
        window.resize(400, 80);
        cells->resize(400, 60);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QSignalSpy done(cells, &CodeCells::completed);
        QLineEdit* entry = cells->findChild<QLineEdit*>(u"code"_s);
        // The test sets no focus itself, so showing the window must be enough to leave the entry
        // focused.
        QVERIFY(entry->hasFocus());
        QTest::keyClicks(entry, u"12a3"_s);
        QCOMPARE(cells->code(), u"123"_s);
        QCOMPARE(CodeCells::cellText(cells->code(), 2), u"3"_s);
        QTest::keyClicks(entry, u"456"_s);
        QCOMPARE(done.count(), 1);
        QTest::keyClick(entry, Qt::Key_Backspace);
        QCOMPARE(cells->code(), u"12345"_s);
        // Dropping from six digits to five changes the code but must not announce a completion.
        QCOMPARE(done.count(), 1);

        // A paste of eight digits fills the cells and completes once.
        entry->clear();
        QGuiApplication::clipboard()->setText(u"98765432"_s);
        entry->paste();
        QCOMPARE(cells->code(), u"987654"_s);
        QCOMPARE(done.count(), 2);

        // A caller's code is shown as it is, until the next change cuts it.
        cells->setCode(u"1234567"_s);
        // Setting a code from the program emits no completion, even with seven digits, so the
        // count stays at 2.
        QCOMPARE(cells->code(), u"1234567"_s);
        QCOMPARE(done.count(), 2);
        // The cursor goes behind the 7, so typing 8 extends the overlong code. The cut to 123456
        // differs from what was there, which makes it a completion.
        QTest::keyClick(entry, Qt::Key_End);
        QTest::keyClicks(entry, u"8"_s);
        QCOMPARE(cells->code(), u"123456"_s);
        QCOMPARE(done.count(), 3);
        // More digits pasted or typed into full cells leave the code as it was and complete nothing.
        QSignalSpy changed(cells, &CodeCells::codeChanged);
        QGuiApplication::clipboard()->setText(u"777"_s);
        entry->paste();
        QTest::keyClicks(entry, u"9"_s);
        QCOMPARE(cells->code(), u"123456"_s);
        QCOMPARE(done.count(), 3);
        QCOMPARE(changed.count(), 0);
        // Backspace gives 12345 and typing 6 gives 123456: two changes, but one completion.
        QTest::keyClick(entry, Qt::Key_Backspace);
        QTest::keyClicks(entry, u"6"_s);
        QCOMPARE(done.count(), 4);
        QCOMPARE(changed.count(), 2);
        // The gap between the third and fourth cells is 20 points, the others 8.
        QCOMPARE(cells->cellRect(3).left() - cells->cellRect(2).right() - 1, 20);
        // QRect::right() is left plus width minus 1, so a further 1 is subtracted to get the true
        // gap.
        QCOMPARE(cells->cellRect(1).left() - cells->cellRect(0).right() - 1, 8);
    }

    void passwordEye()
    {
        // Tooltip and symbol name what the next click will do, not the present state: a hidden
        // password offers to show it.
        QCOMPARE(PasswordField::eye(false).tooltip, u"Показать пароль"_s);
        QCOMPARE(PasswordField::eye(false).symbol, symbolGlyph(u"eye"));
        QCOMPARE(PasswordField::eye(true).tooltip, u"Скрыть пароль"_s);
        QCOMPARE(PasswordField::eye(true).symbol, symbolGlyph(u"eye.slash"));
        QVERIFY(PasswordField::eye(true).accent);

        QWidget window;
        auto* field = new PasswordField(u"Пароль"_s, 9, &window);
        field->resize(300, 40);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QSignalSpy submitted(field, &PasswordField::submitted);
        auto* entry = field->findChild<QLineEdit*>(u"password"_s);
        auto* eye = field->findChild<QToolButton*>(u"eye"_s);
        // The entry gets focus here so that the later check proves that clicking the eye does not
        // take it away.
        entry->setFocus();
        QTest::keyClicks(entry, u"secret"_s);
        QCOMPARE(entry->echoMode(), QLineEdit::Password);
        QCOMPARE(eye->accessibleName(), u"Показать пароль"_s);
        QTest::mouseClick(eye, Qt::LeftButton);
        QCOMPARE(entry->echoMode(), QLineEdit::Normal);
        QCOMPARE(eye->toolTip(), u"Скрыть пароль"_s);
        QVERIFY(entry->hasFocus());
        QCOMPARE(field->text(), u"secret"_s);
        QTest::keyClick(entry, Qt::Key_Return);
        QCOMPARE(submitted.count(), 1);
    }
};

QTEST_MAIN(FieldsTest)
#include "tst_fields.moc"
