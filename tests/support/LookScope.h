#pragma once

// The look of the application for the span of a test, set the way the running application sets
// it: the theme and accent preferences read by one Look, applied to every widget at once.

#include "App/Kit/Look.h"
#include "App/Kit/Theme.h"
#include "App/Platform/Preferences.h"

#include <QApplication>

#include <memory>

namespace zuvex::test {

class LookScope final
{
public:
    //! On `preferences` when given: the accent is read from them too (a fixture's own, so that
    //! the accent it stores is the one drawn). Otherwise on preferences of its own for the theme
    //! only, leaving the accent to whichever preferences were read before.
    explicit LookScope(Appearance appearance = Appearance::dark, Preferences* preferences = nullptr)
        : m_own(preferences ? nullptr : Preferences::inMemory())
        , m_preferences(preferences ? preferences : m_own.get())
        , m_before(QApplication::palette())
    {
        Preferences* accentFrom = Theme::preferences();
        m_preferences->setString(QStringLiteral("zuvex.theme"), themeOf(appearance));
        m_look = std::make_unique<Look>(m_preferences, nullptr);
        if (!preferences)
            Theme::setPreferences(accentFrom);
        m_look->apply();
    }
    explicit LookScope(bool dark, Preferences* preferences = nullptr)
        : LookScope(dark ? Appearance::dark : Appearance::light, preferences)
    {
    }
    ~LookScope()
    {
        m_look.reset();
        QApplication::setPalette(m_before);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::ApplicationPaletteChange);
    }
    LookScope(const LookScope&) = delete;
    LookScope& operator=(const LookScope&) = delete;

    //! Switches live, as the appearance settings do.
    void setAppearance(Appearance appearance)
    {
        m_preferences->setString(QStringLiteral("zuvex.theme"), themeOf(appearance));
    }
    void setAccent(const QString& accent) { m_preferences->setString(QStringLiteral("zuvex.accent"), accent); }

    Preferences* preferences() const { return m_preferences; }
    Look* look() const { return m_look.get(); }

private:
    static QString themeOf(Appearance appearance)
    {
        return appearance == Appearance::dark ? QStringLiteral("dark") : QStringLiteral("light");
    }

    std::unique_ptr<Preferences> m_own;
    Preferences* m_preferences;
    QPalette m_before;
    std::unique_ptr<Look> m_look;
};

//! Sets the appearance of the whole application for the rest of the test program, live, as
//! the appearance settings do: widgets on screen and widgets made later alike.
inline void useLook(Appearance appearance)
{
    // Never destroyed: it would outlive the application object.
    static LookScope* scope = new LookScope(appearance);
    scope->setAppearance(appearance);
}
inline void useLook(bool dark)
{
    useLook(dark ? Appearance::dark : Appearance::light);
}

} // namespace zuvex::test
