/*
 * Answers one yes-or-no question with blocking calls on the system bus. The fingerprint service is
 * asked about first, and only if that finds nothing is the account's password mode looked up. An
 * error reply, a timeout or an empty answer counts as a no for that step.
 */
#include "App/Platform/OwnerAuthentication.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

// Applies to each call; at most four are made, so waiting for replies takes about two seconds at
// worst.
constexpr int kTimeoutMs = 500;

QDBusMessage call(QDBusConnection& bus, QDBusMessage message)
{
    return bus.call(message, QDBus::Block, kTimeoutMs);
}

bool fingerprintServiceAnswers(QDBusConnection& bus)
{
    const auto name = u"net.reactivated.Fprint"_s;
    // A service that is not running may still be startable on demand, so the activatable names are
    // tried when nobody owns the name.
    for (const QString& method : {u"NameHasOwner"_s, u"ListActivatableNames"_s}) {
        QDBusMessage m = QDBusMessage::createMethodCall(u"org.freedesktop.DBus"_s, u"/org/freedesktop/DBus"_s,
                                                        u"org.freedesktop.DBus"_s, method);
        if (method == u"NameHasOwner")
            m << name;
        const QDBusMessage reply = call(bus, m);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            continue;
        const QVariant value = reply.arguments().constFirst();
        // NameHasOwner replies with a bool, ListActivatableNames with a list of strings; the
        // reply's type tells which test applies.
        if (value.metaType() == QMetaType::fromType<bool>() ? value.toBool() : value.toStringList().contains(name))
            return true;
    }
    return false;
}

bool accountHasPassword(QDBusConnection& bus)
{
    const auto service = u"org.freedesktop.Accounts"_s;
    QDBusMessage find = QDBusMessage::createMethodCall(service, u"/org/freedesktop/Accounts"_s, service,
                                                       u"FindUserById"_s);
    find << qint64(::getuid());
    const QDBusMessage user = call(bus, find);
    if (user.type() != QDBusMessage::ReplyMessage || user.arguments().isEmpty())
        return false;
    const QString path = qvariant_cast<QDBusObjectPath>(user.arguments().constFirst()).path();
    if (path.isEmpty())
        return false;
    QDBusMessage get = QDBusMessage::createMethodCall(service, path, u"org.freedesktop.DBus.Properties"_s, u"Get"_s);
    get << u"org.freedesktop.Accounts.User"_s << u"PasswordMode"_s;
    const QDBusMessage mode = call(bus, get);
    if (mode.type() != QDBusMessage::ReplyMessage || mode.arguments().isEmpty())
        return false;
    // 0: a regular password is set; 1: to be set at next login; 2: none.
    bool ok = false;
    // Get wraps the property in a variant. `ok` is needed because a failed conversion also gives
    // 0, which would pass for a set password.
    const int value = qvariant_cast<QDBusVariant>(mode.arguments().constFirst()).variant().toInt(&ok);
    return ok && value == 0;
}

} // namespace

bool ownerCanAuthenticate()
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return false;
    return fingerprintServiceAnswers(bus) || accountHasPassword(bus);
}

} // namespace zuvex
