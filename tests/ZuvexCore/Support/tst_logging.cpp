/*
 * Checks that the feed log helpers write under the zuvex.feed category with the right severity and
 * unchanged text. The test swaps in a handler that gathers messages in g_entries, logs four lines,
 * the last with info switched off, and expects three entries; init empties the list and turns info
 * on beforehand.
 */
#include "ZuvexCore/Support/Logging.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace zuvex;

namespace {

struct Entry
{
    QtMsgType type;
    QString category;
    QString text;
};

QList<Entry> g_entries;

void collect(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    g_entries.append({type, QString::fromLatin1(context.category), text});
}

} // namespace

class TestLogging : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        g_entries.clear();
        QLoggingCategory::setFilterRules(u"zuvex.feed.info=true"_s);
    }

    void linesReachTheFeedCategory()
    {
        const QtMessageHandler previous = qInstallMessageHandler(collect);
        feedLog(u"поток открыт \"s-1\""_s);
        feedLogError(u"поток упал"_s);
        feedLog(u"отладка"_s, QtDebugMsg);
        QLoggingCategory::setFilterRules(u"zuvex.feed.info=false"_s);
        feedLog(u"не видно"_s);
        // Put back before the comparisons: by default a failed QCOMPARE returns at once and would
        // leave collect installed.
        qInstallMessageHandler(previous);

        QCOMPARE(g_entries.size(), 3);
        QCOMPARE(g_entries[0].type, QtInfoMsg);
        QCOMPARE(g_entries[0].category, u"zuvex.feed"_s);
        QCOMPARE(g_entries[0].text, u"поток открыт \"s-1\""_s); // unquoted, unchanged
        QCOMPARE(g_entries[1].type, QtCriticalMsg);
        QCOMPARE(g_entries[1].text, u"поток упал"_s);
        QCOMPARE(g_entries[2].type, QtDebugMsg);
    }
};

QTEST_GUILESS_MAIN(TestLogging)
#include "tst_logging.moc"
