/*
 * Checks how a typed project name becomes a slug: lowercased, Russian letters transliterated,
 * separators turned into single hyphens, and the result cut to 64 characters. Each row gives a
 * name and the slug expected for it, and one comparison runs over them all. An empty slug is a
 * valid result, meaning that nothing in the name was usable.
 */
#include "ZuvexCore/Live/ProjectSlug.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace zuvex;

class TestProjectSlug : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void slug_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("slug");
        QTest::newRow("two Russian words") << u"Мой Проект"_s << u"moy-proekt"_s;
        QTest::newRow("щ, underscore and ё") << u"Щука_и ёж"_s << u"schuka-i-ezh"_s;
        QTest::newRow("hard sign and a sign") << u"Подъезд №5"_s << u"podezd-5"_s;
        QTest::newRow("new project") << u"Новый проект"_s << u"novyy-proekt"_s;
        QTest::newRow("the whole alphabet")
            << u"АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ"_s << u"abvgdeezhziyklmnoprstufhtschshschyeyuya"_s;
        QTest::newRow("decomposed ё") << u"е\u0308ж"_s << u"ezh"_s;
        QTest::newRow("blanks and punctuation") << u"  Hello, World!  "_s << u"hello-world"_s;
        QTest::newRow("hyphens only") << u"---"_s << QString();
        QTest::newRow("marks only") << u"!!!"_s << QString();
        QTest::newRow("letters outside the table") << u"Café Ω"_s << u"café-ω"_s;
        QTest::newRow("decomposed accent stays a letter") << u"Cafe\u0301"_s << u"cafe\u0301"_s;
        QTest::newRow("already a slug") << u"my-project"_s << u"my-project"_s;
        // Unlike a space, a tab or newline leaves no hyphen behind.
        QTest::newRow("tab and newline are dropped") << u"a\tb\nc"_s << u"abc"_s;
        QTest::newRow("emoji and symbols are dropped") << u"💡 идея + план"_s << u"ideya-plan"_s;
        QTest::newRow("runs of separators collapse") << u"a -_- b"_s << u"a-b"_s;
        QTest::newRow("other numbers pass") << u"Ⅻ ٣"_s << u"ⅻ-٣"_s;
        QTest::newRow("final sigma") << u"ΟΔΟΣ"_s << u"οδος"_s;
        QTest::newRow("letters of other scripts") << u"日本 Ünïcode"_s << u"日本-ünïcode"_s;
        QTest::newRow("seventy Latin letters") << QString(70, u'X') << QString(64, u'x');
        // Trimming drops the leading hyphen and leaves 63 letters, a hyphen and b, 65 characters.
        // The cut to 64 then removes b, and the hyphen now at the end stays.
        QTest::newRow("the cut comes after the trim")
            << u"-"_s + QString(63, u'a') + u" b"_s << QString(63, u'a') + u"-"_s;
        // The result is 64 pairs, 128 UTF-16 units, so a cut by QString length would fail here.
        QTest::newRow("the cut counts a letter with its mark once")
            << u"e\u0301"_s.repeated(70) << u"e\u0301"_s.repeated(64);
        QTest::newRow("a flag is dropped whole") << u"\U0001F1F7\U0001F1FAx"_s << u"x"_s;
    }

    void slug()
    {
        QFETCH(QString, name);
        QFETCH(QString, slug);
        QCOMPARE(projectSlug(name), slug);
    }
};

QTEST_APPLESS_MAIN(TestProjectSlug)
#include "tst_project_slug.moc"
