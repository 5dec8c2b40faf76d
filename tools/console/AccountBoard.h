#pragma once

#include <QJsonArray>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace zuvex::console {

class TestConsole;

//! The owner's account as routes that change it: the signed-in devices, the password and the
//! second sign-in factor. The second factor accepts `validCode` wherever a one-time code is asked,
//! and, to switch off or renew, each unused backup code once.
class AccountBoard
{
public:
    struct Setup
    {
        QString method;
        QString secret;
    };

    //! Adds GET /api/devices, DELETE /api/devices/{id}, POST /api/password and the routes under
    //! /api/security/2fa. The password is the console's own (TestConsole::password).
    static std::shared_ptr<AccountBoard> install(TestConsole& console);

    //! A device as the console lists it; a negative time leaves the member out.
    static QJsonObject deviceJson(const QString& id, const QString& name, double lastSeenAt = -1,
                                  double createdAt = -1);
    void addDevice(const QString& id, const QString& name, double lastSeenAt = -1);
    //! The demo fixture's devices: a phone, a browser and another computer, seen over the last days.
    void loadDemo();
    //! Two-factor sign-in on by `method`, with fresh backup codes.
    void enable(const QString& method);

    QJsonArray devices;

    //! False: every two-factor route answers 404, as a console without the feature does.
    bool twoFactorSupported = true;
    bool enabled = false;
    QString method;
    QList<QString> backupCodes;
    std::optional<Setup> setup;
    QString validCode = QStringLiteral("123456");
    //! Codes the Telegram bot was asked to send.
    int codesSent = 0;
    //! Successful password changes.
    int passwordChanges = 0;
};

} // namespace zuvex::console
