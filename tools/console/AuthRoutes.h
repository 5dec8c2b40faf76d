#pragma once

#include <QString>

#include <functional>

namespace zuvex::console {

class TestConsole;

//! The console's token-less routes: pairing with the console's pairing code, sign-in with its
//! password and an optional second factor, identity and health.
class AuthRoutes
{
public:
    struct Options
    {
        //! "/api/identity"'s "console".
        QString consoleName = QStringLiteral("Тестовая консоль");
        //! Non-empty: sign-in needs a second factor of this method ("totp", "telegram", ...).
        QString otpMethod;
        //! The code that the second factor accepts.
        QString otpCode;
    };

    //! Adds POST /api/pair, POST /api/login, GET /api/identity and GET /health. Codes and the
    //! password are read from the console on each request.
    static void install(TestConsole& console, Options options);
    //! Told of every device a pairing or sign-in signs in: its id and name.
    using Issued = std::function<void(const QString& deviceId, const QString& deviceName)>;
    static void install(TestConsole& console, Options options, Issued issued);
    static void install(TestConsole& console);
};

} // namespace zuvex::console
