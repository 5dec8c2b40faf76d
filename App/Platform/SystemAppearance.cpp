/*
 * Follows the desktop's colour scheme through the settings portal. The constructor subscribes to
 * changes and asks for the current value without waiting; both answers end in take(), which
 * unwraps the value, stores it in m_portal and emits changed() when prefersDark() turns out
 * differently.
 */
#include "App/Platform/SystemAppearance.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {
const auto kService = u"org.freedesktop.portal.Desktop"_s;
const auto kPath = u"/org/freedesktop/portal/desktop"_s;
const auto kInterface = u"org.freedesktop.portal.Settings"_s;
const auto kGroup = u"org.freedesktop.appearance"_s;
const auto kKey = u"color-scheme"_s;

// Read wraps the value in one variant more than the signal does; take off every layer.
QVariant unwrapped(QVariant value)
{
    // Each pass removes one layer, either a ready QDBusVariant or one still to be read from a
    // QDBusArgument. A plain value ends the loop early, and four passes bound the work on deeper
    // nesting.
    for (int i = 0; i < 4; ++i) {
        if (value.canConvert<QDBusVariant>() && value.metaType() == QMetaType::fromType<QDBusVariant>())
            value = qvariant_cast<QDBusVariant>(value).variant();
        else if (value.metaType() == QMetaType::fromType<QDBusArgument>()) {
            const QDBusArgument argument = qvariant_cast<QDBusArgument>(value);
            if (argument.currentType() != QDBusArgument::VariantType)
                break;
            QDBusVariant inner;
            argument >> inner;
            value = inner.variant();
        } else
            break;
    }
    return value;
}
} // namespace

SystemAppearance::SystemAppearance(QDBusConnection bus, bool fallbackDark, QObject* parent)
    : QObject(parent), m_bus(std::move(bus)), m_fallbackDark(fallbackDark)
{
    if (!m_bus.isConnected())
        return;
    // Subscribed before the read is sent, so a change made in between is not missed.
    m_bus.connect(kService, kPath, kInterface, u"SettingChanged"_s, this, SLOT(settingChanged(QDBusMessage)));
    QDBusMessage read = QDBusMessage::createMethodCall(kService, kPath, kInterface, u"Read"_s);
    read << kGroup << kKey;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(read), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusMessage reply = w->reply();
        // An error reply, as when no portal runs, leaves m_portal as it was.
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
            take(reply.arguments().constFirst());
    });
}

std::optional<bool> SystemAppearance::fromColorScheme(uint value)
{
    if (value == 1)
        return true;
    if (value == 2)
        return false;
    // Other values, 0 among them, express no preference.
    return std::nullopt;
}

void SystemAppearance::settingChanged(const QDBusMessage& message)
{
    const QVariantList args = message.arguments();
    // The signal reports other settings too; its arguments are group, key and value.
    if (args.size() == 3 && args[0].toString() == kGroup && args[1].toString() == kKey)
        take(args[2]);
}

void SystemAppearance::take(const QVariant& value)
{
    const QVariant plain = unwrapped(value);
    bool ok = false;
    const uint scheme = plain.toUInt(&ok);
    // A value that is no number clears the portal's answer instead of keeping the old one.
    const std::optional<bool> next = ok ? fromColorScheme(scheme) : std::nullopt;
    const bool before = prefersDark();
    m_portal = next;
    if (prefersDark() != before)
        Q_EMIT changed();
}

} // namespace zuvex
