#include "App/Platform/Preferences.h"
#include "App/State/WorkspaceRestore.h"
#include "support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QHash>
#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace zuvex;

namespace {

using Saved = WorkspaceRestore::Saved;
using Opened = WorkspaceRestore::Opened;

QByteArray savedJson(const QStringList& ids)
{
    QJsonArray array;
    for (const QString& id : ids)
        array.append(QJsonObject{{"id"_L1, id}, {"title"_L1, id.toUpper()}});
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

// Tabs that open at once, each chat with the outcome it is given; an opened chat is an ordinary
// tab from then on, as the workspace makes it.
struct FakeTabs final : WorkspaceRestore::Tabs
{
    WorkspaceRestore* restore = nullptr;
    QList<Saved> open;
    std::optional<QString> active;
    QHash<QString, Opened> outcome; // opened when not named
    QStringList asked;              // "id@at", a quiet open marked with "~"

    QList<Saved> openTabs() const override { return open; }
    bool isOpen(const QString& id) const override
    {
        return std::any_of(open.cbegin(), open.cend(), [&](const Saved& s) { return s.id == id; });
    }
    std::optional<QString> activeTab() const override { return active; }
    void showActive(std::optional<QString> id) override
    {
        active = std::move(id);
        restore->save();
    }
    void setRestoring(bool) override {}
    QCoro::Task<Opened> reopen(QString id, QString title, qsizetype at, bool quiet) override
    {
        asked << id + u'@' + QString::number(at) + (quiet ? u"~"_s : QString());
        const Opened result = outcome.value(id, Opened::opened);
        if (result == Opened::opened) {
            open.insert(at, Saved{id, title});
            restore->forget(id);
            restore->save();
        }
        co_return result;
    }
    SessionController* controller(const QString&) const override { return nullptr; }
};

} // namespace

class tst_WorkspaceRestore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Several saved tabs the console could not be asked for keep their places in the saved list
    // around the ones that opened, also once the open tabs change, and come back into them.
    void unreachedTabsKeepTheirPlaces()
    {
        const std::unique_ptr<Preferences> preferences = Preferences::inMemory();
        FakeTabs tabs;
        WorkspaceRestore restore(&tabs, preferences.get());
        tabs.restore = &restore;
        const auto stored = [&] { return preferences->dataValue(restore.savedKey()); };
        const auto storedActive = [&] { return preferences->stringValue(restore.savedKey() + u".active"_s); };
        preferences->setData(restore.savedKey(), savedJson({u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s}));
        preferences->setString(restore.savedKey() + u".active"_s, u"c"_s);
        for (const QString& id : {u"a"_s, u"c"_s, u"e"_s})
            tabs.outcome.insert(id, Opened::failed);

        test::await(restore.restore());
        QCOMPARE(tabs.asked, QStringList({u"c@0"_s, u"a@0"_s, u"b@0"_s, u"d@1"_s, u"e@2"_s}));
        QCOMPARE(restore.unreached().size(), 3);
        QCOMPARE(stored(), savedJson({u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s}));
        QCOMPARE(tabs.active, u"b"_s);
        QCOMPARE(storedActive(), u"c"_s); // the saved active tab waits to come back

        // The user closes d: the waiting ones stay where they stood, the last one at the end.
        tabs.open.removeIf([](const Saved& s) { return s.id == u"d"_s; });
        restore.save();
        QCOMPARE(stored(), savedJson({u"a"_s, u"b"_s, u"c"_s, u"e"_s}));

        // The console answers: each opens, quietly, at its place among the open tabs.
        tabs.outcome.clear();
        tabs.asked.clear();
        restore.consoleBack();
        QCOMPARE(tabs.asked, QStringList({u"c@1~"_s, u"a@0~"_s, u"e@3~"_s}));
        QVERIFY(restore.unreached().isEmpty());
        QCOMPARE(tabs.open, (QList<Saved>{{u"a"_s, u"A"_s}, {u"b"_s, u"B"_s}, {u"c"_s, u"C"_s}, {u"e"_s, u"E"_s}}));
        QCOMPARE(stored(), savedJson({u"a"_s, u"b"_s, u"c"_s, u"e"_s}));
    }
};

QTEST_GUILESS_MAIN(tst_WorkspaceRestore)
#include "tst_workspace_restore.moc"
