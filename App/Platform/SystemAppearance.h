#pragma once

#include <QDBusConnection>
#include <QObject>

#include <optional>

#include <QDBusMessage>

namespace zuvex {

//! Whether the desktop prefers a dark look: the portal's org.freedesktop.appearance
//! color-scheme, and where no portal answers (or it has no preference), the platform palette
//! that the application started with.
class SystemAppearance final : public QObject
{
    Q_OBJECT

public:
    //! `fallbackDark` is what the desktop's own palette says.
    SystemAppearance(QDBusConnection bus, bool fallbackDark, QObject* parent = nullptr);

    bool prefersDark() const { return m_portal.value_or(m_fallbackDark); }
    //! The portal's answer, absent while none came or it states no preference.
    std::optional<bool> portalPrefersDark() const { return m_portal; }

    //! The portal's color-scheme value: 1 prefers dark, 2 prefers light, anything else neither.
    static std::optional<bool> fromColorScheme(uint value);

Q_SIGNALS:
    void changed();

private Q_SLOTS:
    void settingChanged(const QDBusMessage& message);

private:
    void take(const QVariant& value);

    QDBusConnection m_bus;
    bool m_fallbackDark;
    std::optional<bool> m_portal;
};

} // namespace zuvex
