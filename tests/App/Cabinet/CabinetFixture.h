#pragma once

// A signed-in store against the test console with the exchange folder and the assistant's routes.

#include "ZuvexCore/Live/MemoryVault.h"
#include "ZuvexCore/Live/RelayStore.h"
#include "ZuvexCore/Support/Clock.h"
#include "support/TestSupport.h"
#include "tools/console/AssistantDesk.h"
#include "tools/console/ExchangeFolder.h"
#include "tools/console/TestConsole.h"

#include <QCoreApplication>
#include <QTest>

#include <memory>

namespace zuvex::test {

struct CabinetFixture
{
    //! Without `paired` the store holds no credentials, so it has no console client.
    explicit CabinetFixture(bool paired = true)
    {
        port = console.start();
        Q_ASSERT(port != 0);
        exchange = console::ExchangeFolder::install(console);
        desk = console::AssistantDesk::install(console);
        vault = std::make_shared<MemoryVault>();
        if (paired)
            vault->save(RelayCredentials{*RelayEndpoint::fromAddress(console.baseUrl()), QStringLiteral("tok-1"),
                                         QStringLiteral("dev-1")});
        store = std::make_unique<RelayStore>(vault, &clock, &session);
    }
    ~CabinetFixture()
    {
        // Answers still on their way land before the store they report to goes.
        QTest::qWait(100);
        store.reset();
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        clock.advance(std::chrono::seconds(120));
        QCoreApplication::processEvents();
    }

    QList<console::RecordedRequest> requestsTo(const QByteArray& method, const QString& path) const
    {
        QList<console::RecordedRequest> out;
        for (const console::RecordedRequest& r : console.requests())
            if (r.method == method && QString::fromUtf8(r.rawPath) == path)
                out.append(r);
        return out;
    }

    console::TestConsole console;
    quint16 port = 0;
    std::shared_ptr<console::ExchangeFolder> exchange;
    std::shared_ptr<console::AssistantDesk> desk;
    FakeClock clock;
    UrlSession session{{std::chrono::seconds(15), std::chrono::seconds(45)}, &clock};
    std::shared_ptr<MemoryVault> vault;
    std::unique_ptr<RelayStore> store;
};

} // namespace zuvex::test
