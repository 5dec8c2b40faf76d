/*
 * Runs the console as a command-line program: it checks the options, sets up either the demo data
 * or just an account, starts listening, prints the address and credentials, and serves until
 * SIGINT or SIGTERM. A signal reaches the event loop as a byte through a socket pair, so shutdown
 * runs as ordinary code once exec returns. A bad port or second-factor code exits with 2, a failed
 * start or signal setup with 1.
 */
#include "tools/console/DemoConsole.h"
#include "tools/console/RecordedRequest.h"
#include "tools/console/TestConsole.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QTextStream>

#include <csignal>
#include <memory>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The notifier watches index 0 and the signal handler writes to index 1.
int g_signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char byte = 1;
    // Only an async-signal-safe write here; the event loop does the rest.
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[1], &byte, 1);
}

// Creates the socket pair before installing the handlers, so onSignal never writes to descriptor
// -1. Returns false if the pair or either handler cannot be set up.
bool quitOnSignals(QCoreApplication& app)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
        return false;
    auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [&app] { app.quit(); });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // Lets system calls that a signal interrupts resume, where the platform supports it, instead
    // of failing with EINTR.
    action.sa_flags = SA_RESTART;
    return ::sigaction(SIGINT, &action, nullptr) == 0 && ::sigaction(SIGTERM, &action, nullptr) == 0;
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
    const QCommandLineOption otpOption(QStringLiteral("otp"),
                                       QStringLiteral("Ask for this six-digit code as a second factor at sign-in."),
                                       QStringLiteral("CODE"));
    const QCommandLineOption logOption(QStringLiteral("log"),
                                       QStringLiteral("Print the method and path of every request (never its body)."));
    parser.addOptions({portOption, demoOption, codeOption, passwordOption, otpOption, logOption});
    parser.process(app);

    QTextStream err(stderr);
    bool portOk = false;
    // toUInt rejects text and negative numbers. The upper bound protects the quint16 cast below:
    // 65536 would wrap to 0 and quietly ask for any free port.
    const uint port = parser.value(portOption).toUInt(&portOk);
    if (!portOk || port > 65535) {
        err << "zuvex-console: --port takes a number from 0 to 65535\n";
        return 2;
    }
    const QString otp = parser.value(otpOption);
    // Without --otp the check is skipped and otp stays empty; an empty value given explicitly is
    // refused.
    if (parser.isSet(otpOption) && !QRegularExpression(QStringLiteral("^[0-9]{6}$")).match(otp).hasMatch()) {
        err << "zuvex-console: --otp takes a code of six digits\n";
        return 2;
    }

    zuvex::console::TestConsole console;
    if (parser.isSet(codeOption))
        console.setPairingCode(parser.value(codeOption));
    if (parser.isSet(passwordOption))
        console.setPassword(parser.value(passwordOption));
    // Declared after console, so it is destroyed before it. Stays null without --demo.
    std::unique_ptr<zuvex::console::DemoConsole> demo;
    if (parser.isSet(demoOption))
        demo = zuvex::console::DemoConsole::install(console, {otp, {}});
    else
        zuvex::console::DemoConsole::installAccount(console, otp);

    // A result of 0 means failure, even when port 0 was requested.
    if (console.start(quint16(port)) == 0) {
        err << "zuvex-console: cannot listen on 127.0.0.1:" << port << '\n';
        return 1;
    }
    if (!quitOnSignals(app)) {
        err << "zuvex-console: cannot install signal handlers\n";
        return 1;
    }

    QTextStream out(stdout);
    // The lambda holds out by reference, so out has to outlive the event loop.
    if (parser.isSet(logOption))
        QObject::connect(&console, &zuvex::console::TestConsole::requestRecorded, &app,
                         [&out](const zuvex::console::RecordedRequest& request) {
                             out << "request: " << (request.webSocket ? QByteArray("WS") : request.method) << ' '
                                 << request.rawPath << '\n';
                             out.flush();
                         });
    // The address comes from baseUrl() because port may be 0 here.
    out << "address: " << console.baseUrl() << '\n'
        << "pairing code: " << console.pairingCode() << '\n'
        << "password: " << console.password() << '\n';
    if (!otp.isEmpty())
        out << "second factor: " << otp << '\n';
    // exec blocks, so unflushed text would stay in the buffer and a script waiting for the address
    // would not see it.
    out.flush();

    // Returns after quit(), so stop() runs while app, console and demo all still exist.
    const int code = app.exec();
    console.stop();
    return code;
}
