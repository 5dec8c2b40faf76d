/*
 * Serves the account routes of the test console from one in-memory board: the device list, the
 * password change and the second factor. install() registers the handlers and gives each a share
 * of the same board, so what one request changes the next one sees, and so does whoever holds the
 * returned pointer. The second factor moves from off, through a pending setup, to on. The setup
 * route must come before the confirm route, and switching off or renewing the backup codes needs
 * it on. The password itself stays in the console, not on the board.
 */
#include "tools/console/AccountBoard.h"

#include "tools/console/DemoFixture.h"
#include "tools/console/RecordedRequest.h"
#include "tools/console/Response.h"
#include "tools/console/TestConsole.h"

#include <QDateTime>
#include <QJsonObject>
#include <QRandomGenerator>

namespace zuvex::console {

namespace {

// Decodes UTF-8 because the refusal messages are Russian; a Latin-1 conversion would garble them.
QString s(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

Response ok()
{
    return Response::json(QJsonObject{{s("ok"), true}});
}

// A refusal with the console's own Russian message.
Response refusal(int status, const char* code, const char* message)
{
    return Response::json(QJsonObject{{s("error"), s(code)}, {s("message"), s(message)}}, status);
}

// Gives nullopt when the key is missing or holds something other than a string, which the routes
// answer with 400. An empty string still counts as a value.
std::optional<QString> member(const RecordedRequest& request, const char* key)
{
    const QJsonValue value = request.json().toObject().value(QLatin1String(key));
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

// The alphabet must not be empty: bounded(n) yields 0 to n-1, which keeps the index inside it.
QString randomText(int length, QStringView alphabet)
{
    QString out;
    for (int i = 0; i < length; ++i)
        out += alphabet.at(QRandomGenerator::global()->bounded(int(alphabet.size())));
    return out;
}

// Eight codes of the form xxxx-xxxx, nine characters with the dash. The alphabet leaves out i, l,
// o, 0 and 1, which are easily misread.
QList<QString> freshBackupCodes()
{
    QList<QString> codes;
    for (int i = 0; i < 8; ++i)
        codes.append(randomText(4, u"abcdefghjkmnpqrstuvwxyz23456789") + u'-' +
                     randomText(4, u"abcdefghjkmnpqrstuvwxyz23456789"));
    return codes;
}

} // namespace

// A negative time means unknown and leaves its key out of the object, while 0 is still written.
QJsonObject AccountBoard::deviceJson(const QString& id, const QString& name, double lastSeenAt, double createdAt)
{
    QJsonObject device{{s("id"), id}, {s("name"), name}};
    if (lastSeenAt >= 0)
        device.insert(s("lastSeenAt"), lastSeenAt);
    if (createdAt >= 0)
        device.insert(s("createdAt"), createdAt);
    return device;
}

void AccountBoard::addDevice(const QString& id, const QString& name, double lastSeenAt)
{
    devices.append(deviceJson(id, name, lastSeenAt));
}

// Appends to the devices already there, so a second call would list the demo's devices twice. The
// fixture gives ages in minutes, which demo::ago turns into the time stored.
void AccountBoard::loadDemo()
{
    for (const QJsonValue& v : demo::fixture().value(s("account")).toObject().value(s("devices")).toArray())
        addDevice(v[s("id")].toString(), v[s("name")].toString(), demo::ago(v[s("minutesAgo")]));
}

// Switches the second factor on directly, without the setup and confirm routes. Dropping a pending
// setup makes a later confirm answer 409.
void AccountBoard::enable(const QString& method)
{
    enabled = true;
    // The parameter hides the field of the same name, hence this->.
    this->method = method;
    setup.reset();
    backupCodes = freshBackupCodes();
}

std::shared_ptr<AccountBoard> AccountBoard::install(TestConsole& console)
{
    auto board = std::make_shared<AccountBoard>();
    // Every handler holds the board, so it lives as long as the routes.
    const auto with = [board](auto handler) {
        return [board, handler](const RecordedRequest& request) { return handler(*board, request); };
    };

    console.route("GET", s("/api/devices"), with([](AccountBoard& a, const RecordedRequest&) {
        return Response::json(QJsonObject{{s("devices"), a.devices}});
    }));
    console.route("DELETE", s("/api/devices/{id}"), with([](AccountBoard& a, const RecordedRequest& r) {
        const QString id = r.capture(s("id"));
        for (qsizetype i = 0; i < a.devices.size(); ++i) {
            if (a.devices.at(i).toObject().value(s("id")).toString() == id) {
                // Removing shifts the later indexes, which does no harm because the handler
                // returns at once.
                a.devices.removeAt(i);
                return ok();
            }
        }
        return Response::error(404, s("not_found"));
    }));
    console.route("POST", s("/api/password"), with([&console](AccountBoard& a, const RecordedRequest& r) {
        const std::optional<QString> current = member(r, "current");
        const std::optional<QString> next = member(r, "next");
        if (!current || !next)
            return Response::error(400, s("bad_request"));
        // The current password is checked before the new one is judged, so a wrong one gets 401
        // even when the new one is too short.
        if (*current != console.password())
            return Response::error(401, s("invalid_password"));
        // Eleven characters are refused and twelve pass; size() counts UTF-16 units.
        if (next->size() < 12)
            return refusal(400, "weak_password", "Новый пароль короче 12 символов");
        console.setPassword(*next);
        ++a.passwordChanges;
        return ok();
    }));

    // The second factor: a console without it answers 404 to each route.
    const auto twoFactor = [with](auto handler) {
        // The flag is read on each request, so changing it on the board after install() takes
        // effect at once.
        return with([handler](AccountBoard& a, const RecordedRequest& r) {
            if (!a.twoFactorSupported)
                return Response::error(404, s("not_found"));
            return handler(a, r);
        });
    };
    // A one-time code, or to switch off and renew also a backup code, which is used up.
    const auto accepts = [](AccountBoard& a, const QString& code, bool backupToo) {
        if (code == a.validCode)
            return true;
        // removeOne reports whether it found the code, so the same backup code fails the second
        // time. validCode is not used up.
        if (backupToo && a.backupCodes.removeOne(code))
            return true;
        return false;
    };
    console.route("GET", s("/api/security/2fa"), twoFactor([](AccountBoard& a, const RecordedRequest&) {
        QJsonObject state{{s("enabled"), a.enabled}};
        if (a.enabled) {
            state.insert(s("method"), a.method);
            state.insert(s("backupCodesLeft"), int(a.backupCodes.size()));
        }
        return Response::json(state);
    }));
    console.route("POST", s("/api/security/2fa/setup"), twoFactor([](AccountBoard& a, const RecordedRequest& r) {
        const std::optional<QString> method = member(r, "method");
        if (!method || (*method != s("totp") && *method != s("telegram")))
            return Response::error(400, s("bad_request"));
        if (a.enabled)
            return Response::error(409, s("already_enabled"));
        if (*method == s("telegram")) {
            // A new setup replaces the pending one. This method has no secret to show, so the
            // stored one is empty.
            a.setup = Setup{*method, QString()};
            ++a.codesSent;
            return Response::json(QJsonObject{{s("sent"), true}});
        }
        // Base32 letters, five bits each: 32 of them make a 160-bit secret.
        const QString secret = randomText(32, u"ABCDEFGHIJKLMNOPQRSTUVWXYZ234567");
        a.setup = Setup{*method, secret};
        return Response::json(QJsonObject{
            {s("secret"), secret},
            {s("uri"), s("otpauth://totp/ZUVEX%20AI:owner?secret=") + secret + s("&issuer=ZUVEX%20AI")}});
    }));
    console.route("POST", s("/api/security/2fa/confirm"), twoFactor([accepts](AccountBoard& a, const RecordedRequest& r) {
        const std::optional<QString> code = member(r, "code");
        if (!code)
            return Response::error(400, s("bad_request"));
        if (!a.setup)
            return Response::error(409, s("setup_expired"));
        // Backup codes don't count here. A wrong code leaves the setup pending, so the client can
        // try again.
        if (!accepts(a, *code, false))
            return Response::error(401, s("invalid_otp"));
        a.enabled = true;
        // Must be read before the reset below, which destroys the setup.
        a.method = a.setup->method;
        a.setup.reset();
        a.backupCodes = freshBackupCodes();
        return Response::json(QJsonObject{{s("enabled"), true},
                                          {s("method"), a.method},
                                          {s("backupCodes"), QJsonArray::fromStringList(a.backupCodes)}});
    }));
    console.route("POST", s("/api/security/2fa/backup-codes"),
                  twoFactor([accepts](AccountBoard& a, const RecordedRequest& r) {
                      const std::optional<QString> code = member(r, "code");
                      if (!code)
                          return Response::error(400, s("bad_request"));
                      if (!a.enabled)
                          return refusal(409, "not_enabled", "Двухфакторный вход не включён");
                      if (!accepts(a, *code, true))
                          return Response::error(401, s("invalid_otp"));
                      // Replaces the whole list, so the old codes stop working and there are eight
                      // again, even if a backup code paid for the renewal.
                      a.backupCodes = freshBackupCodes();
                      return Response::json(QJsonObject{{s("enabled"), true},
                                                        {s("method"), a.method},
                                                        {s("backupCodes"), QJsonArray::fromStringList(a.backupCodes)}});
                  }));
    console.route("POST", s("/api/security/2fa/code"), twoFactor([](AccountBoard& a, const RecordedRequest&) {
        // Applies only once the method is on; during setup the setup route counts the sending
        // itself.
        if (!a.enabled || a.method != s("telegram"))
            return refusal(409, "not_telegram", "Код по Telegram не настроен");
        ++a.codesSent;
        return ok();
    }));
    console.route("DELETE", s("/api/security/2fa"), twoFactor([accepts](AccountBoard& a, const RecordedRequest& r) {
        const std::optional<QString> code = member(r, "code");
        if (!code)
            return Response::error(400, s("bad_request"));
        if (!a.enabled)
            return refusal(409, "not_enabled", "Двухфакторный вход не включён");
        if (!accepts(a, *code, true))
            return Response::error(401, s("invalid_otp"));
        a.enabled = false;
        a.method.clear();
        // Leftover codes must not outlive the factor they belong to; confirming a new setup makes
        // fresh ones.
        a.backupCodes.clear();
        return ok();
    }));
    return board;
}

} // namespace zuvex::console
