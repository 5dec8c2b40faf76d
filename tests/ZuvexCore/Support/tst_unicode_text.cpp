/*
 * Feeds one table of strings to both trim functions and compares each result with its own expected
 * column, so a row shows side by side where the two agree and where they part.
 */
#include "ZuvexCore/Support/UnicodeText.h"

#include <QString>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace zuvex;

class UnicodeTextTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The two trims differ exactly in the spaces beyond U+0020; neither takes a line break.
    void trims_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("ascii");
        QTest::addColumn<QString>("unicode");
        QTest::newRow("plain spaces and tabs") << u" \t имя \t "_s << u"имя"_s << u"имя"_s;
        QTest::newRow("inner blanks stay") << u"  a \t b  "_s << u"a \t b"_s << u"a \t b"_s;
        QTest::newRow("no-break space") << u"\u00A0имя\u00A0"_s << u"\u00A0имя\u00A0"_s << u"имя"_s;
        QTest::newRow("em and ideographic spaces") << u"\u2003 a \u3000"_s << u"\u2003 a \u3000"_s << u"a"_s;
        QTest::newRow("line breaks stay") << u"\n a \n"_s << u"\n a \n"_s << u"\n a \n"_s;
        // Trimming ends at the first character it may not take: the space goes, the line break
        // stays.
        QTest::newRow("a space before a line break") << u" \na"_s << u"\na"_s << u"\na"_s;
        QTest::newRow("line separator is not a space") << u"\u2028a"_s << u"\u2028a"_s << u"\u2028a"_s;
        // The ASCII trim stops at U+00A0 from both ends, so that one character is left; the
        // Unicode trim takes all four.
        QTest::newRow("only blanks") << u" \t\u00A0 "_s << u"\u00A0"_s << QString();
        QTest::newRow("empty") << QString() << QString() << QString();
    }

    void trims()
    {
        QFETCH(QString, text);
        QFETCH(QString, ascii);
        QFETCH(QString, unicode);
        QCOMPARE(unicode::trimAsciiSpacesAndTabs(text), ascii);
        QCOMPARE(unicode::trimUnicodeSpacesAndTabs(text), unicode);
    }
};

QTEST_GUILESS_MAIN(UnicodeTextTest)
#include "tst_unicode_text.moc"
