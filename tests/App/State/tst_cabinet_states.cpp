// The cabinet sections' states without their widgets, against the test console.

#include "App/State/AnalyticsState.h"
#include "App/State/AssistantTextState.h"
#include "App/State/BillingState.h"
#include "App/State/BoardState.h"
#include "App/State/GenerationsState.h"
#include "App/State/GithubState.h"
#include "App/State/KnownState.h"
#include "App/State/PagesState.h"
#include "ZuvexCore/Live/MemoryVault.h"
#include "ZuvexCore/Support/Clock.h"
#include "tools/console/AccountDesk.h"
#include "tools/console/AssistantDesk.h"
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
        assistant = console::AssistantDesk::install(console);
        account->github = QJsonObject{{u"linked"_s, true}, {u"login"_s, u"octo"_s}};
        account->analytics = QJsonObject{{u"days"_s, QJsonArray{QJsonObject{{u"date"_s, u"2026-12-19"_s}, {u"out"_s, 7}}}}};
        account->billing = QJsonObject{{u"plan"_s, u"Профи"_s}, {u"blocked"_s, false}, {u"trustPending"_s, false},
                                       {u"onTrial"_s, false}};
        gallery->loadDemo();
        assistant->loadDemo();
        assistant->texts[u"memory"_s] = u"Пишет по утрам."_s;
        store = std::make_unique<RelayStore>(
            std::make_shared<MemoryVault>(
                RelayCredentials{*RelayEndpoint::fromAddress(console.baseUrl()), u"tok-1"_s, u"dev-1"_s}),
            &clock, &session);
    }

    console::TestConsole console;
    std::shared_ptr<console::AccountDesk> account;
    std::shared_ptr<console::ScriptedGallery> gallery;
    std::shared_ptr<console::AssistantDesk> assistant;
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
Probe probe(std::unique_ptr<State> state, QByteArray path, std::function<bool(const State&)> showsAnswer)
{
    State* raw = state.get();
    return {std::move(state), std::move(path), [raw] { return raw->load(); },
            [raw, showsAnswer] { return showsAnswer(*raw); }};
}

Probe probeOf(const QString& section, RelayStore* store)
{
    if (section == u"github"_s)
        return probe<GithubState>(std::make_unique<GithubState>(store), "/api/github",
                                  [](const GithubState& s) { return s.link().has_value(); });
    if (section == u"pages"_s)
        return probe<PagesState>(std::make_unique<PagesState>(store), "/api/old/pages",
                                 [](const PagesState& s) { return !s.items().isEmpty(); });
    if (section == u"generations"_s)
        return probe<GenerationsState>(std::make_unique<GenerationsState>(store), "/api/studio",
                                       [](const GenerationsState& s) { return !s.items().isEmpty(); });
    if (section == u"analytics"_s)
        return probe<AnalyticsState>(std::make_unique<AnalyticsState>(store), "/api/old/analytics",
                                     [](const AnalyticsState& s) { return !s.days().isEmpty(); });
    if (section == u"billing"_s)
        return probe<BillingState>(std::make_unique<BillingState>(store), "/api/billing",
                                   [](const BillingState& s) { return s.billing().has_value(); });
    if (section == u"memory"_s)
        return probe<AssistantTextState>(std::make_unique<AssistantTextState>(store, u"memory"_s),
                                         "/api/old/assistant/memory",
                                         [](const AssistantTextState& s) { return !s.text().isEmpty(); });
    if (section == u"board"_s)
        return probe<BoardState>(std::make_unique<BoardState>(store), "/api/old/assistant/board",
                                 [](const BoardState& s) { return !s.items().isEmpty(); });
    return probe<KnownState>(std::make_unique<KnownState>(store), "/api/old/assistant/known",
                             [](const KnownState& s) { return !s.items().isEmpty(); });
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
        for (const QString& section : {u"github"_s, u"pages"_s, u"generations"_s, u"analytics"_s, u"billing"_s,
                                       u"memory"_s, u"board"_s, u"known"_s}) {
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
