/*
 * Checks how the mock answers for cloud files, custom sections, access and payments. Most cases
 * are tables: a slot ending in _data fills the rows, and the slot of the same name without the
 * suffix runs once per row. Expected values are mainly literals taken from the shipped demo data,
 * so a change to that data has to be carried over here. Cloud paths are normalised on the way in,
 * and the answers carry the normalised form.
 */
#include "DemoCheck.h"

using namespace Qt::StringLiterals;
using namespace zuvex;
using namespace zuvex::test;

namespace {

// Keeps the order of the entries, so comparing the result also checks how a search sorts.
QStringList pathsOf(const QList<V2::CloudEntry>& entries)
{
    QStringList paths;
    for (const auto& e : entries)
        paths.append(e.path);
    return paths;
}

} // namespace

// QtTest finds the private slots through the meta-object, so a new test needs no registration; a
// _data slot serves its namesake and is not run as a test.
class TestMockV2Personal : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void normalisedPaths_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("normalised");
        QTest::newRow("empty") << QString() << u"/"_s;
        QTest::newRow("root") << u"/"_s << u"/"_s;
        QTest::newRow("doubled and trailing slashes") << u"//Фото//2026/"_s << u"/Фото/2026"_s;
        // The segments a, .., b, ., c lose the dots and leave a, b, c. Resolving them would have
        // given /b/c.
        QTest::newRow("dots dropped, never resolved") << u"/a/../b/./c"_s << u"/a/b/c"_s;
        QTest::newRow("never above the root") << u"../../etc"_s << u"/etc"_s;
    }
    void normalisedPaths()
    {
        QFETCH(QString, path);
        QFETCH(QString, normalised);
        QCOMPARE(MockV2::normalizedCloudPath(path), normalised);
    }

    void refusals_data()
    {
        addFailureColumns();
        const QString nf = u"not_found"_s;
        // A row holds the call, the expected error code and the expected message. The lambda is
        // wrapped in DemoAction by hand because << takes the column type from its argument, and a
        // bare lambda has a type no column has.
        QTest::newRow("folder: a file's path")
            << DemoAction([](auto& d) { d.cloudFolder(u"/Счёт 118.pdf"_s); }) << nf << u"папка не найден"_s;
        // The path becomes /Фото/Документы, which is no folder. Had the .. been resolved,
        // /Документы would have been found and nothing refused.
        QTest::newRow("folder: dots are dropped, not resolved")
            << DemoAction([](auto& d) { d.cloudFolder(u"/Фото/../Документы"_s); }) << nf << u"папка не найден"_s;
        QTest::newRow("search: spaces only")
            << DemoAction([](auto& d) { d.searchCloud(u"  \t"_s, u"/"_s); }) << u"q_required"_s << u"что искать"_s;
        QTest::newRow("download: a folder")
            << DemoAction([](auto& d) { d.downloadCloudFile(u"/Документы"_s); }) << nf << u"файл не найден"_s;
        QTest::newRow("section: not in the capabilities")
            << DemoAction([](auto& d) { d.customSection(u"garage"_s); }) << nf << u"раздел не найден"_s;
    }
    void refusals() { checkFailureRow(shippedDemo()); }

    void folders()
    {
        const MockV2 demo = shippedDemo();
        const V2::CloudFolderResponse root = demo.cloudFolder(QString());
        QCOMPARE(root, demo.cloudFolder(u"/"_s));
        QCOMPARE(root.path, u"/"_s);
        QCOMPARE(root.host, u"Домашнее облако"_s);
        QCOMPARE(root.usedBytes, demo.fixtures().capabilities.modules.files.usedBytes);
        QCOMPARE(root.entries.size(), 5);
        // An existing folder without entries gives an empty list; not_found is for paths that are
        // no folder.
        QCOMPARE(demo.cloudFolder(u"Фото/./2026/"_s).entries.size(), 0);
        QCOMPARE(demo.cloudFolder(u"Фото/./2026/"_s).path, u"/Фото/2026"_s);

        V2::Fixtures f = demo.fixtures();
        f.capabilities.modules.files.host.reset();
        f.capabilities.modules.files.totalBytes.reset();
        const V2::CloudFolderResponse plain = MockV2(f, fixedClock()).cloudFolder(u"/"_s);
        // Without a host name a general word stands in, whereas a missing total stays missing and
        // does not become 0.
        QCOMPARE(plain.host, u"облако"_s);
        QCOMPARE(plain.totalBytes, std::nullopt);
    }

    void search_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("paths");
        QTest::newRow("pdf in any case, sorted by path") << u" PDF "_s << u"/"_s
                                                         << QStringList{u"/Документы/Договоры/Аренда квартиры.pdf"_s,
                                                                        u"/Документы/Паспорт.pdf"_s,
                                                                        u"/Документы/СНИЛС.pdf"_s,
                                                                        u"/Кофейня/Договоры/Поставка зерна.pdf"_s,
                                                                        u"/Кофейня/Накладные/Накладная 42.pdf"_s,
                                                                        u"/Счёт 118.pdf"_s};
        QTest::newRow("below a folder, never the folder itself")
            << u"договоры"_s << u"/Кофейня"_s << QStringList{u"/Кофейня/Договоры"_s};
        QTest::newRow("folders found by name") << u"фото"_s << u"/"_s << QStringList{u"/Фото"_s};
        // Unlike spaces and a tab, a line break is not a blank query: the search runs and finds
        // nothing instead of failing with q_required.
        QTest::newRow("a line break is something to look for") << u"\n"_s << u"/"_s << QStringList();
        // The starting folder matches by name but is not among its own results, and what lies
        // below it has the word only in its path.
        QTest::newRow("names only, not paths") << u"документы"_s << u"/Документы"_s << QStringList();
    }
    void search()
    {
        QFETCH(QString, query);
        QFETCH(QString, path);
        QFETCH(QStringList, paths);
        const V2::CloudSearchResponse r = shippedDemo().searchCloud(query, path);
        QCOMPARE(pathsOf(r.entries), paths);
        // The query comes back as it was given, outer spaces included, while the path comes back
        // normalised.
        QCOMPARE(r.query, query);
        QCOMPARE(r.path, MockV2::normalizedCloudPath(path));
    }

    void downloads()
    {
        const MockV2 demo = shippedDemo();
        QCOMPARE(QString::fromUtf8(demo.downloadCloudFile(u"Кофейня//Прайс.xlsx"_s)),
                 u"Подставной файл «Прайс.xlsx»"_s);
    }

    void sections()
    {
        const MockV2 demo = shippedDemo();
        QCOMPARE(demo.customSections().sections, demo.fixtures().capabilities.modules.customSections.sections);
        const V2::CustomSectionData study = demo.customSection(u"study"_s);
        QCOMPARE(study.updatedAt, std::optional<QString>(u"2026-10-18T08:00:00+03:00"_s));
        QVERIFY(study.attention);
        QCOMPARE(study.stats.size(), 3);
        QCOMPARE(study.groups.size(), 2);
        QCOMPARE(study.groups.at(0).rows.size(), 4);
        QCOMPARE(study.groups.at(1).rows.size(), 1);
        // study is const, so the loop and at(0) refer to the same elements, and comparing
        // addresses tells the first group from the second.
        for (const auto& g : study.groups)
            for (const auto& row : g.rows) {
                QCOMPARE(row.icon, &g == &study.groups.at(0) ? u"book"_s : u"globe"_s);
                QVERIFY(row.subtitle && row.value && !row.url);
            }
        QCOMPARE(study.webUrl, std::optional<QString>(u"https://school.example/cabinet"_s));
        const V2::CustomSectionData garden = demo.customSection(u"garden"_s);
        QCOMPARE(garden.title, u"Сад"_s);
        QVERIFY(garden.stats.isEmpty() && garden.groups.isEmpty() && !garden.updatedAt && !garden.attention);
    }

    void access_data()
    {
        QTest::addColumn<std::optional<QString>>("project");
        QTest::addColumn<int>("files");
        QTest::addColumn<int>("entries");
        QTest::addColumn<int>("payments");
        // Files add up as 2 + 1 = 3 and entries as 3 + 1 = 4, but payments 2 + 0 leave one of the
        // 3 that belongs to neither project.
        QTest::newRow("all") << std::optional<QString>() << 3 << 4 << 3;
        QTest::newRow("the project with two files") << std::optional<QString>(u"shop"_s) << 2 << 3 << 2;
        QTest::newRow("the other") << std::optional<QString>(u"zuvex"_s) << 1 << 1 << 0;
        // An optional holding an empty string is still a filter and matches nothing; the empty
        // optional in the first row is what means all projects.
        QTest::newRow("an empty id is an id") << std::optional<QString>(QString()) << 0 << 0 << 0;
    }
    void access()
    {
        QFETCH(std::optional<QString>, project);
        QFETCH(int, files);
        QFETCH(int, entries);
        QFETCH(int, payments);
        const V2::AccessResponse r = shippedDemo().access(project);
        QCOMPARE(r.projectId, project);
        QCOMPARE(r.files.size(), files);
        QCOMPARE(r.entries.size(), entries);
        QCOMPARE(r.payments.size(), payments);
        if (project)
            for (const auto& p : r.payments)
                QCOMPARE(p.projectId, project); // the personal subscription is in no filtered page
    }

    void payments()
    {
        const MockV2 demo = shippedDemo();
        const V2::PaymentsResponse p = demo.payments();
        QCOMPARE(p.payments, demo.access({}).payments);
        QCOMPARE(p.updatedOn, std::optional<QString>(u"2026-10-15"_s));
        QCOMPARE(p.knownCount, 1);
        QCOMPARE(p.incomingExpectedMonth, 2900.0);
        QCOMPARE(p.incoming->at(0).daysLeft, 16);
        QCOMPARE(p.balances.size(), 1);
        QVERIFY(!p.balances.at(0).amount && !p.balances.at(0).state);
        QCOMPARE(demo.serverData(u"/api/v2/anything"_s), std::nullopt);
    }
};

// Q_OBJECT is used in a .cpp file, so the moc output has to be included after the class. The
// guiless main starts a QCoreApplication, which needs no display.
QTEST_GUILESS_MAIN(TestMockV2Personal)
#include "tst_mock_v2_personal.moc"
