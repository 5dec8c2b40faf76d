#pragma once

#include "App/Kit/Theme.h"

#include <QObject>
#include <QPointer>

#include <functional>

namespace zuvex {

class Preferences;
class SystemAppearance;

//! What Look::follow listens to: one per process, outliving every look.
class LookHub final : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

Q_SIGNALS:
    void reapplied();
};

//! The look of every window: the theme ("zuvex.theme") and accent ("zuvex.accent") applied to
//! the whole application as the Fusion style with our palette. A change of either, or of the
//! desktop's scheme under "auto", re-applies the tokens and repaints every window at once;
//! widgets are not rebuilt, so nothing typed is lost.
class Look final : public QObject
{
    Q_OBJECT

public:
    Look(Preferences* preferences, SystemAppearance* system, QObject* parent = nullptr);
    ~Look() override;

    //! The one look of the process, while it exists.
    static Look* instance();

    //! "light" is light, "auto" follows the desktop, "dark" and any other value are dark;
    //! matched exactly, case included.
    static Appearance appearanceFor(const QString& theme, bool desktopPrefersDark);

    QString theme() const;
    Appearance appearance() const;

    //! Applies style and palette to the application and repaints every window.
    void apply();

    //! The appearance the look applied last, the one every token is drawn in: never a widget's
    //! palette, whose window colour may be transparent or tinted. Dark until a look is applied.
    static Appearance current();
    //! Runs `recolour` now and after every re-application of the look, while `context` lives:
    //! the one place where a widget that sets colours of its own sets them.
    static void follow(QObject* context, std::function<void()> recolour);

Q_SIGNALS:
    //! Emitted after every re-application; views that cache drawn text rebuild it.
    void changed();

private:
    Preferences* m_preferences;
    QPointer<SystemAppearance> m_system;
    bool m_styled = false;
};

} // namespace zuvex
