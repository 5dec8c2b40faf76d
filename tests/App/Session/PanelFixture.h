#pragma once

// A panel of the chat screen on a live controller of the test console's scripted chat.

#include "App/Kit/Theme.h"
#include "ZuvexCore/Live/SessionController.h"
#include "ZuvexCore/Relay/UrlSession.h"
#include "ZuvexCore/Support/Clock.h"
#include "tools/console/ScriptedChat.h"
#include "tools/console/TestConsole.h"
#include "support/LookScope.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include <memory>

namespace zuvex::test {

//! The time the panel's controller lives at: a minute into the scripted chat.
inline constexpr double chatNow = console::ScriptedChat::startTs + 60000;

//! The scripted chat emptied on the test console and its controller loaded over HTTP, the socket
//! open but not yet synced, so that what the panel sends goes out as HTTP requests the test can
//! refuse. The panel is shown `width` wide and `height` high, in the dark or light appearance.
template<class Panel>
struct PanelFixture
{
    PanelFixture(bool dark, int width, int height)
    {
        QVERIFY(console.start() != 0);
        console::ScriptedChat::install(console);
        console.resetSession(chat());
        console.route("GET", QStringLiteral("/api/sessions/{id}/events"), [](const console::RecordedRequest&) {
            return console::Response::json(QJsonObject{{QStringLiteral("lastSeq"), 0},
                                                       {QStringLiteral("state"), QStringLiteral("running")},
                                                       {QStringLiteral("events"), QJsonArray{}}});
        });
        RelaySession session;
        session.id = chat();
        session.projectId = console::ScriptedChat::projectId;
        session.title = QStringLiteral("Пароль с пробелом в форме входа");
        controller = std::make_unique<SessionController>(
            session,
            RelayCredentials{RelayEndpoint(QUrl(console.baseUrl())), QStringLiteral("tok-1"), QStringLiteral("dev-1")},
            &urlSession, &clock);
        controller->setNow([] { return QDateTime::fromMSecsSinceEpoch(qint64(chatNow), Qt::UTC); });
        panel = std::make_unique<Panel>(controller.get());
        test::useLook(dark ? Appearance::dark : Appearance::light);
        panel->setAutoFillBackground(true);
        panel->resize(width, height);
        panel->show();
    }
    ~PanelFixture()
    {
        panel.reset();
        controller.reset();
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        clock.advance(std::chrono::seconds(120));
        QCoreApplication::processEvents();
    }
    PanelFixture(const PanelFixture&) = delete;
    PanelFixture& operator=(const PanelFixture&) = delete;

    static QString chat() { return console::ScriptedChat::sessionId; }

    bool startLive()
    {
        controller->start();
        return QTest::qWaitFor([&] { return controller->loaded() && console.webSocketCount(chat()) == 1; });
    }
    //! Appends `event` to the chat's log and waits until the controller's feed has it.
    bool push(QJsonObject event)
    {
        const qint64 seq = console.appendEvent(chat(), std::move(event)).value(QLatin1String("seq")).toInteger();
        return QTest::qWaitFor([&] { return controller->feed()->cursor() >= seq; });
    }
    //! The bodies of the requests so far to `route`.
    QList<QJsonValue> bodiesTo(const QString& route) const
    {
        QList<QJsonValue> out;
        for (const console::RecordedRequest& r : console.requests())
            if (r.route == route)
                out.append(r.json());
        return out;
    }

    console::TestConsole console;
    FakeClock clock;
    UrlSession urlSession{{std::chrono::seconds(15), std::chrono::seconds(45)}, &clock};
    std::unique_ptr<SessionController> controller;
    std::unique_ptr<Panel> panel;
};

} // namespace zuvex::test
