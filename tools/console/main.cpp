#include "tools/console/AccountBoard.h"
#include "tools/console/AccountDesk.h"
#include "tools/console/AssistantDesk.h"
#include "tools/console/AuthRoutes.h"
#include "tools/console/ExchangeFolder.h"
#include "tools/console/ProjectBoard.h"
#include "tools/console/ScheduleBoard.h"
#include "tools/console/ScriptedChat.h"
#include "tools/console/ScriptedExplorer.h"
#include "tools/console/ScriptedGallery.h"
#include "tools/console/RecordedRequest.h"
#include "tools/console/Response.h"
#include "tools/console/TestConsole.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QSocketNotifier>
#include <QTextStream>

#include <csignal>
#include <memory>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char byte = 1;
    // Only an async-signal-safe write here; the event loop does the rest.
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[1], &byte, 1);
}

bool quitOnSignals(QCoreApplication& app)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
        return false;
    auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [&app] { app.quit(); });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    return ::sigaction(SIGINT, &action, nullptr) == 0 && ::sigaction(SIGTERM, &action, nullptr) == 0;
}

// The devices' saved tab sets, by device kind, as the workspace publishes and reads them.
void installTabSets(zuvex::console::TestConsole& console)
{
    using zuvex::console::RecordedRequest;
    using zuvex::console::Response;
    auto sets = std::make_shared<QJsonObject>();
    console.route("GET", QStringLiteral("/api/workspace/tabs"), [sets](const RecordedRequest&) {
        return Response::json(*sets);
    });
    console.route("PUT", QStringLiteral("/api/workspace/tabs"), [sets](const RecordedRequest& r) {
        const QJsonObject body = r.json().toObject();
        const QJsonValue device = body.value(QStringLiteral("device"));
        const QJsonValue ids = body.value(QStringLiteral("ids"));
        bool wellFormed = device.isString() && !device.toString().isEmpty() && ids.isArray();
        for (const QJsonValue& id : ids.toArray())
            wellFormed = wellFormed && id.isString();
        if (!wellFormed)
            return Response::error(400, QStringLiteral("bad_request"));
        sets->insert(device.toString(), QJsonObject{{QStringLiteral("ids"), ids},
                                                    {QStringLiteral("updatedAt"),
                                                     double(QDateTime::currentMSecsSinceEpoch())}});
        return Response::json(QJsonObject{{QStringLiteral("ok"), true}});
    });
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zuvex-console"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("A fake console for trying and testing Zuvex."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port on 127.0.0.1 (0: any free one)."),
                                        QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption demoOption(QStringLiteral("demo"), QStringLiteral("Load the demo data set."));
    const QCommandLineOption codeOption(QStringLiteral("pairing-code"), QStringLiteral("Pairing code to accept."),
                                        QStringLiteral("CODE"));
    const QCommandLineOption passwordOption(QStringLiteral("password"), QStringLiteral("Password to accept."),
                                            QStringLiteral("PASSWORD"));
    const QCommandLineOption logOption(QStringLiteral("log"),
                                       QStringLiteral("Print the method and path of every request (never its body)."));
    parser.addOptions({portOption, demoOption, codeOption, passwordOption, logOption});
    parser.process(app);

    QTextStream err(stderr);
    bool portOk = false;
    const uint port = parser.value(portOption).toUInt(&portOk);
    if (!portOk || port > 65535) {
        err << "zuvex-console: --port takes a number from 0 to 65535\n";
        return 2;
    }

    zuvex::console::TestConsole console;
    if (parser.isSet(codeOption))
        console.setPairingCode(parser.value(codeOption));
    if (parser.isSet(passwordOption))
        console.setPassword(parser.value(passwordOption));
    // Whoever signs in shows in the account's device list.
    const std::shared_ptr<zuvex::console::AccountBoard> account = zuvex::console::AccountBoard::install(console);
    zuvex::console::AuthRoutes::install(console, {}, [account](const QString& id, const QString& name) {
        account->addDevice(id, name, double(QDateTime::currentMSecsSinceEpoch()));
    });
    std::shared_ptr<zuvex::console::ProjectBoard> board;
    std::shared_ptr<zuvex::console::ExchangeFolder> exchange;
    std::shared_ptr<zuvex::console::AssistantDesk> desk;
    std::shared_ptr<zuvex::console::ScriptedGallery> gallery;
    if (parser.isSet(demoOption)) {
        zuvex::console::ScriptedChat::install(console);
        board = zuvex::console::ProjectBoard::install(console);
        board->loadDemo();
        account->loadDemo();
        zuvex::console::ScriptedExplorer::install(console);
        exchange = zuvex::console::ExchangeFolder::install(console);
        exchange->loadDemo();
        desk = zuvex::console::AssistantDesk::install(console);
        desk->loadDemo();
        zuvex::console::AccountDesk::install(console)->loadDemo();
        zuvex::console::ScheduleBoard::install(console, board)->loadDemo();
        gallery = zuvex::console::ScriptedGallery::install(console);
        gallery->loadDemo();
        installTabSets(console);
    }

    if (console.start(quint16(port)) == 0) {
        err << "zuvex-console: cannot listen on 127.0.0.1:" << port << '\n';
        return 1;
    }
    if (!quitOnSignals(app)) {
        err << "zuvex-console: cannot install signal handlers\n";
        return 1;
    }

    QTextStream out(stdout);
    if (parser.isSet(logOption))
        QObject::connect(&console, &zuvex::console::TestConsole::requestRecorded, &app,
                         [&out](const zuvex::console::RecordedRequest& request) {
                             out << "request: " << (request.webSocket ? QByteArray("WS") : request.method) << ' '
                                 << request.rawPath << '\n';
                             out.flush();
                         });
    out << "address: " << console.baseUrl() << '\n'
        << "pairing code: " << console.pairingCode() << '\n'
        << "password: " << console.password() << '\n';
    out.flush();

    const int code = app.exec();
    console.stop();
    return code;
}
