// Every piece of the kit in one section, dark and light, small and large; with ZUVEX_SHOTS set
// each combination is saved as a screenshot.

#include "support/Shots.h"

#include "App/Kit/Card.h"
#include "App/Kit/CodeCells.h"
#include "App/Kit/HelpMark.h"
#include "App/Kit/Hint.h"
#include "App/Kit/KitLabel.h"
#include "App/Kit/Look.h"
#include "App/Kit/MarkdownView.h"
#include "App/Kit/PasswordField.h"
#include "App/Kit/PulseDot.h"
#include "App/Kit/SectionPieces.h"
#include "App/Kit/Segmented.h"
#include "App/Kit/Symbols.h"
#include "App/Kit/ZuvexButton.h"
#include "App/Platform/Preferences.h"

#include <QHBoxLayout>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace zuvex;

namespace {

// Sample text for both tests. It mixes four heading levels, inline styles, nested task items, an
// ordered list, a quote within a quote, a code block, a table with a right-aligned column and a
// rule, so that one picture shows them side by side.
const QString kMarkdown = uR"(# Итоги работы над сборкой

Я обновил **сборку** и проверил её в CI. Подробности — в [описании задачи](https://example.com/issue/42), команда `ctest -R kit` проходит.

## Что сделано

- [x] перенесли флаги в `CMakeLists.txt`
- [ ] проверить сборку на *чистой* машине
  - заодно убрать ~~старый~~ скрипт
    - и его упоминание в README
- обычный пункт без флажка

1. Собрать: `scripts/build`
2. Прогнать тесты

> Примечание: старый разбор терял порт при пустом пути.
>
> > Вложенная цитата с `кодом` внутри.

```sh
ZUVEX_JOBS=3 scripts/build
ctest --test-dir build -R gallery --output-on-failure
```

| файл | строк | статус |
|---|---:|---|
| `RichText.cpp` | 320 | **готово** |
| `FeedTextView.cpp` | 210 | [PR](https://example.com/pr/7) |

---

### Заголовок третьего уровня

#### Четвёртый уровень

Последний абзац после черты.
)"_s;

// Puts a small caption above a piece. The layout makes both children of the returned box, so the
// caller gives up the piece and must in turn place the box, which has no parent yet.
QWidget* labelled(const QString& text, QWidget* piece)
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(new KitLabel(text, Theme::font(Theme::captionSize), KitLabel::Ink::tertiary));
    column->addWidget(piece);
    return box;
}

QWidget* rowOf(std::initializer_list<QWidget*> widgets)
{
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    for (QWidget* w : widgets)
        row->addWidget(w);
    // The stretch takes the spare width, so the pieces stay together at the left instead of
    // spreading over the row.
    row->addStretch(1);
    return box;
}

// Selection and hover are set by hand, so a card can show its hovered look with no pointer over
// it. The card has no parent until a row takes it.
Card* card(const QString& text, bool selected, bool hovered)
{
    auto* c = new Card;
    c->setSelected(selected);
    c->setHovered(hovered);
    auto* box = new QVBoxLayout(c);
    box->setContentsMargins(14, 12, 14, 12);
    box->addWidget(new KitLabel(text, Theme::font(Theme::calloutSize)));
    c->setMinimumWidth(140);
    return c;
}

// The whole gallery in a section body.
SectionBody* makeGallery()
{
    auto* body = new SectionBody;
    auto* heading = new KitLabel(u"Внешний вид"_s, Theme::font(20, QFont::DemiBold));
    body->addWidget(rowOf({heading, new HelpMark(hintTitle(Hint::model), hintText(Hint::model))}));
    body->addWidget(new SectionLead(u"Тема, акцентный цвет и размер текста. Изменения применяются сразу ко всем окнам, "
                                    u"набранный текст не теряется."_s));

    auto* disabledPrimary = new ZuvexButton(ZuvexButton::Kind::primary, u"Недоступно"_s);
    disabledPrimary->setEnabled(false);
    auto* disabledBordered = new ZuvexButton(ZuvexButton::Kind::bordered, u"Недоступно"_s);
    disabledBordered->setEnabled(false);
    body->addWidget(labelled(u"Кнопки"_s, rowOf({new ZuvexButton(ZuvexButton::Kind::primary, u"Сохранить"_s), disabledPrimary,
                                                new ZuvexButton(ZuvexButton::Kind::bordered, u"Отмена"_s), disabledBordered})));

    // Items are chosen by their id, which may be a string or a number. In the second control the
    // ids start at 1, so setSelection(2) marks the second item.
    auto* theme = new Segmented({{u"auto"_s, u"Как в системе"_s}, {u"dark"_s, u"Тёмная"_s}, {u"light"_s, u"Светлая"_s}}, false);
    theme->setSelection(u"dark"_s);
    auto* parts = new Segmented({{1, u"Память"_s}, {2, u"Правила"_s}, {3, u"Доска"_s}, {4, u"Люди"_s}}, true);
    parts->setSelection(2);
    body->addWidget(labelled(u"Переключатель"_s, theme));
    body->addWidget(labelled(u"Переключатель на всю ширину"_s, parts));

    body->addWidget(labelled(u"Карточки"_s, rowOf({card(u"Обычная"_s, false, false), card(u"Выбранная"_s, true, false),
                                                  card(u"Выделенная"_s, false, true)})));

    auto* password = new PasswordField(u"Пароль"_s, 9);
    password->setText(u"секрет"_s);
    password->setMaximumWidth(360);
    auto* code = new CodeCells(true);
    // Three digits leave the code unfinished, so filled and empty cells appear together.
    code->setCode(u"123"_s);
    body->addWidget(labelled(u"Поля"_s, password));
    body->addWidget(code);

    auto* help = new HelpCard(hintTitle(Hint::memory), hintText(Hint::memory));
    // Plain widget flags let the card take its place in the layout as an ordinary child rather
    // than as a window of its own.
    help->setWindowFlags(Qt::Widget);
    body->addWidget(labelled(u"Подсказка"_s, help));

    const QString chevron = symbolGlyph(u"chevron.right");
    // The empty lambda still counts as an action, so this row and the next look clickable although
    // a click does nothing.
    body->addWidget(new RowItem(symbolGlyph(u"folder"), u"Передаточная папка"_s,
                                u"Файлы, которыми вы обмениваетесь с агентом"_s, u"12 файлов"_s, [] {}, chevron));
    body->addWidget(new RowItem(symbolGlyph(u"doc.text"),
                                u"Очень длинное название строки, которое не помещается в две строки и поэтому обрезается "
                                u"многоточием в конце второй строки, как и положено"_s,
                                std::nullopt, u"3 мин"_s, [] {}, chevron));
    // An empty function means no action, which is the other look of a row. The dots go in as a
    // trailing widget, one built with true and one with false.
    body->addWidget(new RowItem(std::nullopt, u"Строка без действия"_s, u""_s, std::nullopt, {}, chevron,
                                rowOf({new PulseDot(Tokens::of(Appearance::dark, {}).ok, true),
                                       new PulseDot(Tokens::of(Appearance::dark, {}).danger, false)})));

    body->addWidget(labelled(u"Markdown"_s, new MarkdownView(kMarkdown, 13, false)));
    return body;
}

} // namespace

class GalleryTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // One store and one Look serve all the rows of both tests. The Look has to exist before a
        // test runs, because the tests switch themes just by writing the preference and expect the
        // application to follow.
        m_prefs = Preferences::inMemory();
        m_look = std::make_unique<Look>(m_prefs.get(), nullptr);
        m_look->apply();
    }

    void gallery_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<int>("width");
        // Two themes by two widths give four rows, named from dark-small to light-large. The
        // screenshot names follow the same pattern.
        for (const QString& theme : {u"dark"_s, u"light"_s}) {
            QTest::newRow(qPrintable(theme + u"-small"_s)) << theme << 520;
            QTest::newRow(qPrintable(theme + u"-large"_s)) << theme << 1100;
        }
    }

    void gallery()
    {
        QFETCH(QString, theme);
        QFETCH(int, width);
        m_prefs->setString(u"zuvex.theme"_s, theme);
        // Delivers whatever the preference change has posted before the widgets are built, so they
        // start out in the theme under test.
        QCoreApplication::sendPostedEvents();
        // The body has no parent, so the pointer deletes it, and its pieces with it, at the end of
        // the row.
        std::unique_ptr<SectionBody> body(makeGallery());
        body->resize(width, 900);
        body->show();
        QVERIFY(QTest::qWaitForWindowExposed(body.get()));
        // Showing the body can post further layout work. It is delivered here, before positions
        // and sizes are measured.
        QCoreApplication::sendPostedEvents();
        QCOMPARE(Look::current(), theme == u"dark" ? Appearance::dark : Appearance::light);
        // Checks the palette the widget really got, not just the state Look reports. Lightness
        // runs from 0 to 255, so a value under 128 counts as a dark window.
        QCOMPARE(body->palette().color(QPalette::Window).lightness() < 128, theme == u"dark");

        // Nothing sticks out of the column, which is at most 860 wide and 28 from the left.
        QWidget* column = body->column();
        QCOMPARE(column->x(), 28);
        QVERIFY(column->width() <= 860);
        // The margins take 28 on both sides, 56 in all. At 520 the column may thus be 464 wide at
        // most, while at 1100 the limit of 860 is the tighter one.
        QVERIFY(column->width() <= width - 56);
        const auto pieces = column->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        // Matches the thirteen addWidget calls on the body in makeGallery. Only direct children
        // count, so what sits inside a labelled box adds nothing. Adding a piece to the gallery
        // means raising this number.
        QCOMPARE(pieces.size(), 13);
        for (QWidget* piece : pieces) {
            QVERIFY(piece->isVisible());
            QVERIFY2(piece->geometry().right() < column->width() + 1, piece->metaObject()->className());
            QVERIFY(piece->height() > 0);
        }
        // Show the whole page, not just the viewport.
        QWidget* page = body->widget();
        // The page is the scrolled content. Given the full height of its size hint it can outgrow
        // the viewport, and the events that follow let its layout settle before the shot.
        page->resize(page->width(), page->sizeHint().height());
        QCoreApplication::processEvents();
        zuvex::test::saveShot(page, u"gallery-%1-%2"_s.arg(theme, width < 800 ? u"small"_s : u"large"_s));
    }

    void document_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::newRow("dark") << u"dark"_s;
        QTest::newRow("light") << u"light"_s;
    }

    // A document in a wide window: the text column stops at 760 and the rest stays empty.
    void document()
    {
        QFETCH(QString, theme);
        m_prefs->setString(u"zuvex.theme"_s, theme);
        QCoreApplication::sendPostedEvents();
        MarkdownDocument doc(kMarkdown);
        doc.resize(1400, 900);
        doc.show();
        QVERIFY(QTest::qWaitForWindowExposed(&doc));
        // Of the 1400 available the text takes 760, and it starts 28 from the left and 24 from the
        // top instead of being centred.
        QCOMPARE(doc.view()->width(), 760);
        QCOMPARE(doc.view()->mapTo(&doc, QPoint(0, 0)), QPoint(28, 24));
        zuvex::test::saveShot(&doc, u"markdown-document-%1-1400"_s.arg(theme));
        // The same window is narrowed after it was shown, so the text must be laid out anew: at
        // 600 no more than 544 is left for it.
        doc.resize(600, 700);
        QCoreApplication::processEvents();
        QVERIFY(doc.view()->width() <= 600 - 56);
        zuvex::test::saveShot(&doc, u"markdown-document-%1-600"_s.arg(theme));
    }

private:
    // Look is built on a raw pointer to these preferences. Members are destroyed in reverse order,
    // so keeping the store first makes it outlive the Look.
    std::unique_ptr<Preferences> m_prefs;
    std::unique_ptr<Look> m_look;
};

QTEST_MAIN(GalleryTest)
#include "tst_gallery.moc"
