#pragma once

// Shared by the V2 client tests: a relay client over the test console on loopback, and a
// transport that counts what passes through it.

#include "ZuvexCore/Relay/RelayAPI.h"
#include "ZuvexCore/Support/Clock.h"
#include "ZuvexCore/Support/Json.h"
#include "ZuvexCore/V2/Client/V2Transport.h"

#include "support/TestSupport.h"
#include "tools/console/TestConsole.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>
#include <memory>

namespace zuvex::test {

//! A default record of T as JSON: every required member present, every optional one absent.
template<class T>
QByteArray sample()
{
    return json::encodeBytes(T{});
}

//! Lets events run until `done` holds; false after five seconds of real time (a guard, not a wait).
inline bool runUntil(const std::function<bool()>& done)
{
    QElapsedTimer guard;
    guard.start();
    while (!done()) {
        if (guard.elapsed() > 5000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    }
    return true;
}

//! A relay client with the token "tok-1" on the console, its time-outs on a fake clock.
struct ConsoleClient
{
    explicit ConsoleClient(const console::TestConsole& console, std::optional<QString> token = QStringLiteral("tok-1"))
        : session(std::make_unique<UrlSession>(UrlSession::Timeouts{std::chrono::seconds(15), std::chrono::seconds(45)},
                                               &clock))
        , api(std::make_unique<RelayAPI>(*RelayEndpoint::fromAddress(console.baseUrl()), std::move(token),
                                         session.get()))
        , transport(std::make_shared<RelayTransport>(*api))
    {
    }

    FakeClock clock;
    std::unique_ptr<UrlSession> session;
    std::unique_ptr<RelayAPI> api;
    std::shared_ptr<RelayTransport> transport;
};

} // namespace zuvex::test
