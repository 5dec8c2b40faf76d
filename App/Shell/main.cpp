#include "App/Kit/AppLock.h"
#include "App/Kit/Look.h"
#include "App/Platform/OwnerAuthentication.h"
#include "App/Platform/Preferences.h"
#include "App/Platform/SleepWatch.h"
#include "App/Platform/SystemAppearance.h"
#include "ZuvexCore/Support/Clock.h"

#include <QApplication>
#include <QDBusConnection>
#include <QLibraryInfo>
#include <QLocale>
#include <QMainWindow>
#include <QTranslator>

using namespace Qt::StringLiterals;

int main(int argc, char* argv[])
{
    QApplication::setApplicationName(u"zuvex"_s);
    QApplication::setApplicationDisplayName(u"Zuvex"_s);
    QApplication::setDesktopFileName(u"zuvex"_s);
    QApplication app(argc, argv);

    // Qt's own texts (dialogs, standard buttons, context menus) in Russian.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(), u"qtbase"_s, u"_"_s, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);

    // The desktop palette as the platform gave it, before ours replaces it.
    const bool desktopDark = QApplication::palette().color(QPalette::Window).lightness() < 128;
    zuvex::SystemAppearance system(QDBusConnection::sessionBus(), desktopDark);
    zuvex::Look look(zuvex::Preferences::shared(), &system);
    look.apply();
    // Made once at launch and kept for the process; it asks the system only when the
    // preference is on.
    const zuvex::AppLock lock(zuvex::Preferences::shared(), &zuvex::ownerCanAuthenticate);

    // Waits count the time asleep; at wake the clock ends those that fell due meanwhile.
    zuvex::SleepWatch sleepWatch(QDBusConnection::systemBus());
    QObject::connect(&sleepWatch, &zuvex::SleepWatch::woke, &app,
                     [] { zuvex::SystemClock::shared()->recheckPendingWaits(); });

    QMainWindow window;
    window.setObjectName(u"zuvex.main"_s);
    window.setWindowTitle(u"Zuvex"_s);
    window.resize(1100, 720);
    window.show();
    return app.exec();
}
