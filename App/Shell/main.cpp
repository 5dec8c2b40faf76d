#include "App/Kit/AppLock.h"
#include "App/Kit/Look.h"
#include "App/Platform/OwnerAuthentication.h"
#include "App/Platform/Preferences.h"
#include "App/Platform/SleepWatch.h"
#include "App/Platform/SystemAppearance.h"
#include "App/Settings/Updater.h"
#include "App/Shell/AppNotifications.h"
#include "App/Shell/AppWindow.h"
#include "App/Shell/SingleInstance.h"
#include "App/Shell/ZuvexApp.h"
#include "App/State/KeychainVault.h"
#include "App/State/NotificationRouter.h"
#include "App/State/Notifier.h"
#include "ZuvexCore/Support/Clock.h"

#include <QApplication>
#include <QBuffer>
#include <QDBusConnection>
#include <QFont>
#include <QFontMetrics>
#include <QIcon>
#include <QImageReader>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <thread>

using namespace Qt::StringLiterals;

int main(int argc, char* argv[])
{
    QApplication::setApplicationName(u"zuvex"_s);
    QApplication::setDesktopFileName(zuvex::KeychainVault::serviceName);
    QApplication app(argc, argv);
    // The image plugins, fontconfig's set-up and the font list take a good part of the first
    // screen: a thread loads the plugins (the window's first icon wants them) and then fills the
    // process-wide font database and its fallback lists (all guarded by Qt) while the window is
    // made.
    const std::jthread warmUp([] {
        // The first picture read without a named format loads every image plugin to probe it.
        QByteArray pngSignature("\x89PNG\r\n\x1a\n", 8);
        QBuffer probe(&pngSignature);
        probe.open(QIODevice::ReadOnly);
        QImageReader::imageFormat(&probe);
        QFontMetrics(QFont()).boundingRect(u"Файл Правка Вид"_s);
    });

    // A second launch brings the running one to the front and ends.
    zuvex::SingleInstance instance(u"zuvex-"_s + zuvex::KeychainVault::serviceName);
    if (instance.handOver())
        return 0;
    instance.listen();
    // The saved credentials are read on the keychain's thread while the window comes up.
    const auto vault = std::make_shared<zuvex::KeychainVault>(u"device-credentials"_s);
    vault->prefetch();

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

    zuvex::ZuvexApp zuvexApp({vault,
                              zuvex::Preferences::shared(), zuvex::Notifier::shared(),
                              zuvex::NotificationRouter::shared(), zuvex::AppNotifications::defaultCenter(),
                              zuvex::Clock::system(), zuvex::Updater::shared()});
    QObject::connect(&instance, &zuvex::SingleInstance::raiseRequested, &zuvexApp, &zuvex::ZuvexApp::showWindow);

    // Waits count the time asleep; at wake the clock ends those that fell due meanwhile, and the
    // open chats reconnect. Where no logind answers, nothing is ever announced.
    zuvex::SleepWatch sleepWatch(QDBusConnection::systemBus());
    QObject::connect(&sleepWatch, &zuvex::SleepWatch::woke, &app,
                     [] { zuvex::SystemClock::shared()->recheckPendingWaits(); });
    QObject::connect(&sleepWatch, &zuvex::SleepWatch::woke, &zuvexApp, &zuvex::ZuvexApp::wake);

    // The icon theme's lookup waits until the first screen is painted (queued behind its paint);
    // the desktop takes the icon when it comes.
    QObject::connect(
        &zuvexApp, &zuvex::ZuvexApp::firstFrameShown, &app,
        [] {
            QApplication::setWindowIcon(QIcon::fromTheme(zuvex::KeychainVault::serviceName,
                                                         QIcon(u":/zuvex/app.zuvex.desktop.svg"_s)));
        },
        Qt::QueuedConnection);
    zuvexApp.showWindow();
    return app.exec();
}
