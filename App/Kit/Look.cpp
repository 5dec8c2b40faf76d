#include "App/Kit/Look.h"

#include "App/Kit/ZuvexStyle.h"
#include "App/Platform/Preferences.h"
#include "App/Platform/SystemAppearance.h"

#include <QApplication>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {
Look* g_instance = nullptr;
const auto kTheme = u"zuvex.theme"_s;
const auto kAccent = u"zuvex.accent"_s;
} // namespace

Look::Look(Preferences* preferences, SystemAppearance* system, QObject* parent)
    : QObject(parent), m_preferences(preferences), m_system(system)
{
    g_instance = this;
    Theme::setPreferences(preferences);
    connect(preferences, &Preferences::changed, this, [this](const QString& key) {
        if (key == kTheme || key == kAccent)
            apply();
    });
    if (system)
        connect(system, &SystemAppearance::changed, this, [this] {
            if (theme() == u"auto")
                apply();
        });
}

Look::~Look()
{
    if (g_instance == this)
        g_instance = nullptr;
    if (Theme::preferences() == m_preferences)
        Theme::setPreferences(nullptr);
}

Look* Look::instance()
{
    return g_instance;
}

Appearance Look::appearanceFor(const QString& theme, bool desktopPrefersDark)
{
    if (theme == u"light")
        return Appearance::light;
    if (theme == u"auto")
        return desktopPrefersDark ? Appearance::dark : Appearance::light;
    return Appearance::dark;
}

QString Look::theme() const
{
    return m_preferences->stringValue(kTheme).value_or(u"dark"_s);
}

Appearance Look::appearance() const
{
    return appearanceFor(theme(), m_system ? m_system->prefersDark() : true);
}

void Look::apply()
{
    if (!m_styled && qobject_cast<QApplication*>(QCoreApplication::instance())) {
        QApplication::setStyle(new ZuvexStyle);
        m_styled = true;
    }
    const QPalette palette = Theme::palette(appearance(), Theme::storedAccent());
    const bool widgets = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (widgets)
        QApplication::setPalette(palette);
    else
        QGuiApplication::setPalette(palette);
    Q_EMIT changed();
    // Accent tokens are read at paint time; repaint what an unchanged palette would not.
    if (widgets)
        for (QWidget* window : QApplication::topLevelWidgets())
            window->update();
}

} // namespace zuvex
