/*
 * Answers pairing and sign-in by comparing the request with the console's own pairing code and
 * password, and hands out a token and device id when they match. Both paths end in the same
 * helper, which also tells the optional callback about the new device. Nothing is remembered
 * between sign-in attempts, so a client that is asked for a second factor sends the password again
 * together with the code. The options are copied into the handlers at install, whereas the console
 * is held by reference and must outlive its routes.
 */
#include "tools/console/AuthRoutes.h"

#include "tools/console/TestConsole.h"

#include <QJsonObject>
#include <QRandomGenerator>

namespace zuvex::console {

namespace {

QString member(const RecordedRequest& request, const char* key)
{
    // A missing member, or one of another type, reads as an empty string, so a numeric "code" is
    // not converted to text.
    const QJsonValue value = request.json().toObject().value(QLatin1String(key));
    return value.isString() ? value.toString() : QString();
}

Response issue(const RecordedRequest& request, const AuthRoutes::Issued& issued)
{
    const QString token = QString::number(QRandomGenerator::system()->generate64(), 16);
    // The id comes from the request's own number: request 12 signs in as "dev-12".
    const QString deviceId = QStringLiteral("dev-") + QString::number(request.id);
    const QString deviceName = member(request, "deviceName");
    // The callback is empty for the shorter install overloads, and calling an empty std::function
    // would throw. It runs before the answer is built, so the device is reported before the client
    // learns its token.
    if (issued)
        issued(deviceId, deviceName);
    return Response::json(QJsonObject{{QStringLiteral("token"), QStringLiteral("tok-") + token},
                                      {QStringLiteral("deviceId"), deviceId},
                                      {QStringLiteral("deviceName"), deviceName}});
}

} // namespace

void AuthRoutes::install(TestConsole& console, Options options)
{
    install(console, std::move(options), Issued());
}

void AuthRoutes::install(TestConsole& console, Options options, Issued issued)
{
    console.route("POST", QStringLiteral("/api/pair"), [&console, issued](const RecordedRequest& request) {
        if (!request.json().isObject())
            return Response::error(400, QStringLiteral("bad_request"));
        if (member(request, "code") != console.pairingCode())
            return Response::error(401, QStringLiteral("invalid_code"));
        return issue(request, issued);
    });
    console.route("POST", QStringLiteral("/api/login"), [&console, options, issued](const RecordedRequest& request) {
        if (!request.json().isObject())
            return Response::error(400, QStringLiteral("bad_request"));
        // This must come before the comparison: a request without a password reads as an empty
        // string, which would equal an unset password.
        if (console.password().isEmpty())
            return Response::error(409, QStringLiteral("password_not_set"));
        if (member(request, "password") != console.password())
            return Response::error(401, QStringLiteral("invalid_password"));
        if (!options.otpMethod.isEmpty()) {
            const QString otp = member(request, "otp");
            // The second factor is looked at after the password has matched, so a wrong password
            // never reveals that a code is needed. An empty code counts as missing and gets the
            // method back, so the client knows what to ask for.
            if (otp.isEmpty())
                return Response::json(QJsonObject{{QStringLiteral("error"), QStringLiteral("otp_required")},
                                                  {QStringLiteral("method"), options.otpMethod}},
                                      401);
            if (otp != options.otpCode)
                return Response::error(401, QStringLiteral("invalid_otp"));
        }
        return issue(request, issued);
    });
    console.route("GET", QStringLiteral("/api/identity"), [options](const RecordedRequest&) {
        return Response::json(QJsonObject{{QStringLiteral("console"), options.consoleName},
                                          {QStringLiteral("client"), false}});
    });
    console.route("GET", QStringLiteral("/health"), [](const RecordedRequest&) {
        return Response::json(QJsonObject{{QStringLiteral("ok"), true},
                                          {QStringLiteral("service"), QStringLiteral("zuvex-console")},
                                          {QStringLiteral("version"), 1},
                                          {QStringLiteral("activeRunners"), 0}});
    });
}

void AuthRoutes::install(TestConsole& console)
{
    install(console, Options{});
}

} // namespace zuvex::console
