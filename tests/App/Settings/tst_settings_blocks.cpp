/*
 * Checks building blocks of the settings pages by reading their state, geometry or drawn pixels,
 * with mouse clicks where a switch is involved. Rows bound to a preference key get an in-memory
 * store, which a test fills before the row is made and reads again after a click. Column is the
 * shared stage: it sets the dark look, gives the piece its width and settles the layout, so
 * positions can be compared right after hold(). Slots ending in _data supply the table rows for
 * the slot of the same name.
 */
#include "App/Kit/Card.h"
#include "App/Kit/HelpMark.h"
#include "App/Kit/KitLabel.h"
#include "App/Kit/SettingsBlocks.h"
#include "App/Kit/Switch.h"
#include "App/Kit/Theme.h"
#include "App/Platform/Preferences.h"
#include "support/LookScope.h"

#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(QVariant)

namespace zuvex {

namespace {

const auto kKey = u"zuvex.notify.steps"_s;

// A column of a given width holding one piece, shown.
struct Column
{
    explicit Column(int width)
    {
        page.setLayout(new QVBoxLayout);
        page.resize(width, 400);
        test::useLook(Appearance::dark);
    }
    // Returns the pointer it was given, with its own type, so a test can create and place a piece
    // in one line. The page becomes the piece's parent and deletes it.
    template<class W>
    W* hold(W* piece)
    {
        page.layout()->addWidget(piece);
        page.show();
        // Lays the page out now instead of on a later event, so widths and positions can be read
        // as soon as this returns.
        page.layout()->activate();
        return piece;
    }
    // Destroyed with the Column, and the held piece with it. Tests that pass a preference store
    // create it before the Column, so the store outlives the row.
    QWidget page;
};

} // namespace

class SettingsBlocksTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void toggleRowReadsItsKey_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("byDefault");
        QTest::addColumn<bool>("shown");
        QTest::newRow("nothing, default off") << QVariant() << false << false;
        QTest::newRow("nothing, default on") << QVariant() << true << true;
        QTest::newRow("stored on wins") << QVariant(true) << false << true;
        QTest::newRow("stored off wins") << QVariant(false) << true << false;
        QTest::newRow("a text counts as nothing") << QVariant(u"true"_s) << false << false;
        QTest::newRow("a number counts as nothing") << QVariant(1) << true << true;
    }

    void toggleRowReadsItsKey()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, byDefault);
        auto preferences = Preferences::inMemory();
        // The type of the cell picks the setter, so the key holds a real Boolean, text or number.
        // An invalid QVariant matches no branch and leaves the key unset.
        if (stored.typeId() == QMetaType::Bool)
            preferences->setBool(kKey, stored.toBool());
        else if (stored.typeId() == QMetaType::QString)
            preferences->setString(kKey, stored.toString());
        else if (stored.isValid())
            preferences->setInt(kKey, stored.toInt());
        Column column(600);
        auto* row = column.hold(new ToggleRow(u"Каждый шаг агента"_s, u"Шумно — для отладки"_s, kKey, byDefault,
                                              preferences.get()));
        QTEST(row->isOn(), "shown");
        // Nothing is written by showing.
        QCOMPARE(preferences->boolValue(kKey).has_value(), stored.typeId() == QMetaType::Bool);

        // A flip overwrites whatever was there with a Boolean.
        const bool flipped = !row->isOn();
        QTest::mouseClick(row->row()->toggle(), Qt::LeftButton);
        // For the stored text "true" with default off, the row shows off, so the click must leave
        // a Boolean true in place of the text.
        QCOMPARE(preferences->boolValue(kKey), std::optional(flipped));
    }

    void toggleRowReadsAgainWhenShownAgain()
    {
        auto preferences = Preferences::inMemory();
        Column column(600);
        auto* row = column.hold(new ToggleRow(u"Работа закончена"_s, u"Итог"_s, kKey, true, preferences.get()));
        QVERIFY(row->isOn());
        // Switched to the default value: the stored value is still what later showings read.
        QTest::mouseClick(row->row()->toggle(), Qt::LeftButton);
        QTest::mouseClick(row->row()->toggle(), Qt::LeftButton);
        QCOMPARE(preferences->boolValue(kKey), std::optional(true));
        row->hide();
        preferences->setBool(kKey, false);
        // The row is hidden while the key changes, so it still reports the old value; showing it
        // again is what makes it read the store.
        QVERIFY(row->isOn());
        row->show();
        QVERIFY(!row->isOn());
    }

    void switchRowAnnouncesOnlyTheUsersFlip()
    {
        Column column(400);
        auto* row = column.hold(new SwitchRow(u"Не беспокоить ночью"_s));
        int flips = 0;
        // Counts signals, to tell the two ways of changing the switch apart: setOn() must leave
        // the count at 0, a click must raise it to 1.
        connect(row, &SwitchRow::flipped, row, [&](bool) { ++flips; });
        row->setOn(true);
        QVERIFY(row->isOn());
        QCOMPARE(flips, 0);
        QTest::mouseClick(row->toggle(), Qt::LeftButton);
        QVERIFY(!row->isOn());
        QCOMPARE(flips, 1);
        QCOMPARE(row->toggle()->accessibleName(), u"Не беспокоить ночью"_s);
        // The label takes the width, the switch keeps its own.
        QVERIFY(row->label()->width() > row->toggle()->width() * 5);
    }

    void groupTitleShowsCapitals()
    {
        QCOMPARE(GroupTitle(u"Резервные коды"_s).shownText(), u"РЕЗЕРВНЫЕ КОДЫ"_s);
        QCOMPARE(GroupTitle(u"GitHub token"_s).shownText(), u"GITHUB TOKEN"_s);
    }

    void blockParts_data()
    {
        QTest::addColumn<bool>("withNote");
        QTest::addColumn<bool>("withHint");
        QTest::newRow("heading and content only") << false << false;
        QTest::newRow("with a note") << true << false;
        QTest::newRow("with a help mark") << false << true;
    }

    void blockParts()
    {
        QFETCH(bool, withNote);
        QFETCH(bool, withHint);
        const QString note = u"Выключенный проект молчит, даже когда агент закончил или ждёт вас."_s;
        // Narrow on purpose, so that the long note cannot fit on one line.
        Column column(220);
        auto* content = new QLineEdit;
        // An empty optional means that the part is not created at all, which is why the lookups by
        // object name below expect null for it.
        auto* block = column.hold(new Block(u"Проекты"_s, withNote ? std::optional(note) : std::nullopt,
                                            withHint ? std::optional(Hint::quietHours) : std::nullopt, content));
        QCOMPARE(block->content(), content);
        QCOMPARE(content->parentWidget(), block);
        auto* noteLabel = block->findChild<KitLabel*>(u"note"_s);
        QCOMPARE(bool(noteLabel), withNote);
        auto* mark = block->findChild<HelpMark*>(u"help"_s);
        QCOMPARE(bool(mark), withHint);
        auto* title = block->findChild<KitLabel*>(u"title"_s);
        if (mark) {
            // The name comes from the hint, quiet hours, and not from the block's own heading.
            QCOMPARE(mark->accessibleName(), u"Подсказка: Тихие часы"_s);
            // QRect::right() is the last pixel inside the rectangle, hence the extra 1. A title
            // ending at pixel 49 and a mark starting at 56 leave 56 - 49 - 1 = 6 free pixels.
            QCOMPARE(mark->geometry().left() - title->geometry().right() - 1, 6);
        }
        if (noteLabel) {
            // A long note wraps under the content instead of being cut.
            QVERIFY(noteLabel->geometry().top() > content->geometry().bottom());
            QVERIFY(noteLabel->height() > QFontMetrics(noteLabel->font()).height() * 2);
        }
    }

    void widthLimits_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("limit");
        QTest::newRow("field") << 0 << 420;
        QTest::newRow("state") << 1 << 560;
        QTest::newRow("step") << 2 << 680;
    }

    void widthLimits()
    {
        QFETCH(int, kind);
        QFETCH(int, limit);
        // One page wider than the three limits and one narrower than them. At 900 a field stops at
        // 420; at 300 its inner part fills the whole piece.
        for (const int width : {900, 300}) {
            Column column(width);
            QWidget* piece = nullptr;
            if (kind == 0)
                piece = new FieldLabel(u"Текущий пароль"_s, new QLineEdit);
            else if (kind == 1)
                piece = new StateRow(u"checkmark.shield"_s, true, u"Двухфакторный вход включён"_s, u"Приложение кодов"_s);
            else
                piece = new StepCard(2, u"Отсканируйте код"_s, new QLineEdit);
            column.hold(piece);
            // The bounded part is the piece's first child widget (card or column).
            QWidget* inner = piece->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).first();
            const int available = piece->width();
            QCOMPARE(inner->width(), std::min(limit, available));
            // Extra width stays on the right: a bounded part is neither centred nor shifted.
            QCOMPARE(inner->x(), 0);
        }
    }

    void stateRowSymbolIsGreenOnlyWhileOn()
    {
        Column column(600);
        auto* row = column.hold(new StateRow(u"checkmark.shield"_s, false, u"Выключен"_s, u"Только пароль"_s));
        auto* symbol = row->findChild<KitLabel*>(u"symbol"_s);
        // Read after Column has set the dark look, so it belongs to the same theme as the drawn
        // symbol.
        const QColor green = Theme::tokens().ok;
        // Whether any pixel of the drawn symbol is the theme's green.
        const auto drawnGreen = [&] {
            const QImage image = symbol->grab().toImage();
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    // Adds up the differences of the three channels to allow for small drawing
                    // deviations: 3 off in each gives 9 and counts as green, 4 off in each gives
                    // 12 and does not.
                    if (std::abs(c.red() - green.red()) + std::abs(c.green() - green.green())
                            + std::abs(c.blue() - green.blue()) < 12)
                        return true;
                }
            return false;
        };
        // Without this check, a symbol that is green in both states would pass the one at the end.
        QVERIFY(!drawnGreen());
        // The symbol label found earlier is grabbed again afterwards, so setState() has to update
        // that label and not replace it.
        row->setState(true, u"Включён"_s, u"Приложение кодов"_s);
        QCOMPARE(row->findChild<KitLabel*>(u"title"_s)->text(), u"Включён"_s);
        QVERIFY(row->isOn());
        QVERIFY(drawnGreen());
    }
};

} // namespace zuvex

QTEST_MAIN(zuvex::SettingsBlocksTest)
#include "tst_settings_blocks.moc"
