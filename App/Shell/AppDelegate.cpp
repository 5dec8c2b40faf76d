#include "App/Shell/AppDelegate.h"

#include "App/State/NotificationRouter.h"
#include "App/State/Notifier.h"

#include <QGuiApplication>
#include <QTimer>

namespace zuvex {

AppDelegate::AppDelegate(Notifier* notifier, NotificationRouter* router, QObject* parent)
    : QObject(parent), m_notifier(notifier), m_router(router)
{
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::applicationStateChanged, this,
                [this](Qt::ApplicationState state) { setActive(state == Qt::ApplicationActive); });
}

void AppDelegate::didFinishLaunching()
{
    if (m_launched)
        return;
    m_launched = true;
    // The router exists before anything can be clicked; it listens to the centre by itself.
    // The categories are registered on a later turn, without holding up the launch.
    QTimer::singleShot(0, this, [this] {
        if (m_notifier)
            m_notifier->registerCategories();
    });
}

void AppDelegate::setActive(bool active)
{
    if (m_notifier)
        m_notifier->setAppIsActive(active);
}

} // namespace zuvex
