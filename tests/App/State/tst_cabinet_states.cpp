// The cabinet sections' states without their widgets, against the test console.

#include "App/State/AnalyticsState.h"
#include "App/State/GenerationsState.h"
#include "App/State/GithubState.h"
#include "App/State/PagesState.h"
#include "ZuvexCore/Live/MemoryVault.h"
#include "ZuvexCore/Support/Clock.h"
#include "tools/console/AccountDesk.h"
#include "tools/console/HttpFault.h"
#include "tools/console/ScriptedGallery.h"
#include "tools/console/TestConsole.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;
using zuvex::console::HttpFault;

namespace zuvex {

namespace {

struct Fixture
{
    Fixture()
    {
        console.start();
        account = console::AccountDesk::install(console);
        gallery = console::ScriptedGallery::install(console);
        account->github = QJsonObject{{u"linked"_s, true}, {u"login"_s, u"octo"_s}};
        account->analytics = QJsonObject{{u"days"_s, QJsonArray{QJsonObject{{u"date"_s, u"2026-12-19"_s}, {u"out"_s, 7}}}}};
        gallery->loadDemo();
        store = std::make_unique<RelayStore>(
            std::make_shared<MemoryVault>(
                RelayCredentials{*RelayEndpoint::fromAddress(console.baseUrl()), u"tok-1"_s, u"dev-1"_s}),
            &clock, &session);
    }

    console::TestConsole console;
    std::shared_ptr<console::AccountDesk> account;
    std::shared_ptr<console::ScriptedGallery> gallery;
    FakeClock clock;
    UrlSession session{{std::chrono::seconds(15), std::chrono::seconds(45)}, &clock};
    std::unique_ptr<RelayStore> store;
};

//! One section's state, its first read, and whether it shows anything the console gave.
struct Probe
{
    std::unique_ptr<SectionState> state;
    QByteArray path;
    std::function<QCoro::Task<void>()> load;
    std::function<bool()> showsAnswer;
};

template <typename State>
Probe probe(RelayStore* store, QByteArray path, std::function<bool(const State&)> showsAnswer)
{
    auto state = std::make_unique<State>(store);
    State* raw = state.get();
    return {std::move(state), std::move(path), [raw] { return raw->load(); },
            [raw, showsAnswer] { return showsAnswer(*raw); }};
}

Probe probeOf(const QString& section, RelayStore* store)
{
    if (section == u"github"_s)
        return probe<GithubState>(store, "/api/github", [](const GithubState& s) { return s.link().has_value(); });
    if (section == u"pages"_s)
        return probe<PagesState>(store, "/api/old/pages", [](const PagesState& s) { return !s.items().isEmpty(); });
    if (section == u"generations"_s)
        return probe<GenerationsState>(store, "/api/studio",
                                       [](const GenerationsState& s) { return !s.items().isEmpty(); });
    return probe<AnalyticsState>(store, "/api/old/analytics",
                                 [](const AnalyticsState& s) { return !s.days().isEmpty(); });
}

QCoro::Task<void> keep(QCoro::Task<void> task, std::shared_ptr<bool> ended)
{
    co_await task;
    *ended = true;
}

} // namespace

class TestCabinetStates : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    //! A read answered after a sign-out shows nothing of the account that asked; the same read
    //! answered in time shows what it brought, so the check can tell.
    void aLateReadShowsNothing_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<bool>("signOut");
        for (const QString& section : {u"github"_s, u"pages"_s, u"generations"_s, u"analytics"_s}) {
            QTest::addRow("%s answered in time", qPrintable(section)) << section << false;
            QTest::addRow("%s answered after a sign-out", qPrintable(section)) << section << true;
        }
    }
    void aLateReadShowsNothing()
    {
        QFETCH(QString, section);
        QFETCH(bool, signOut);
        Fixture f;
        Probe p = probeOf(section, f.store.get());
        f.console.addFault(HttpFault::prefix(p.path, "GET").delay(150).times(1));
        auto ended = std::make_shared<bool>(false);
        QCoro::Task<void> kept = keep(p.load(), ended);
        if (signOut)
            f.store->signOut();
        QVERIFY(QTest::qWaitFor([&] { return *ended; }));
        QCOMPARE(p.showsAnswer(), !signOut);
    }
};

} // namespace zuvex

QTEST_GUILESS_MAIN(zuvex::TestCabinetStates)
#include "tst_cabinet_states.moc"
