#pragma once

#include <QDateTime>
#include <QObject>

#include <functional>
#include <optional>

namespace zuvex {

class Preferences;

//! The state of the local privacy lock, made once at launch and kept for the process. Nothing
//! locks or unlocks through it yet; it carries its initial state only.
class AppLock final : public QObject
{
    Q_OBJECT

public:
    //! Asked only when the preference is on.
    using OwnerCheck = std::function<bool()>;

    AppLock(Preferences* preferences, const OwnerCheck& canAuthenticateOwner, QObject* parent = nullptr);

    //! "zuvex.faceid" read as a Boolean; absent or of another type is off.
    static bool faceIDEnabled(const Preferences* preferences);

    bool locked() const { return m_locked; }
    bool busy() const { return m_busy; }
    std::optional<QDateTime> leftAt() const { return m_leftAt; }

private:
    bool m_locked = false;
    bool m_busy = false;
    std::optional<QDateTime> m_leftAt;
};

} // namespace zuvex
