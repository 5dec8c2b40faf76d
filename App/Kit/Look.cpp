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
Appearance g_current = Appearance::dark;

//! Outlives every look, so that a widget made before one (or between two) still follows.
LookHub* recolourHub()
{
    static QPointer<LookHub> hub;
    if (!hub)
        hub = new LookHub(QCoreApplication::instance());
    return hub;
}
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
    if (g_instance == this) {
        g_instance = nullptr;
        g_current = Appearance::dark;
    }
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

Appearance Look::current()
{
    return g_current;
}

void Look::follow(QObject* context, std::function<void()> recolour)
{
    recolour();
    QObject::connect(recolourHub(), &LookHub::reapplied, context, [recolour = std::move(recolour)] { recolour(); });
}

void Look::apply()
{
    if (!m_styled && qobject_cast<QApplication*>(QCoreApplication::instance())) {
        QApplication::setStyle(new ZuvexStyle);
        m_styled = true;
    }
    g_current = appearance();
    const QPalette palette = Theme::palette(g_current, Theme::storedAccent());
    const bool widgets = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (widgets)
        QApplication::setPalette(palette);
    else
        QGuiApplication::setPalette(palette);
    // Qt hands the new palette to each widget in posted events; deliver them now, so that the
    // colours set on top of it are set over the new palette, not before it.
    if (widgets)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::ApplicationPaletteChange);
    Q_EMIT recolourHub()->reapplied();
    Q_EMIT changed();
    // Accent tokens are read at paint time; repaint what an unchanged palette would not.
    if (widgets)
        for (QWidget* window : QApplication::topLevelWidgets())
            window->update();
}

} // namespace zuvex
