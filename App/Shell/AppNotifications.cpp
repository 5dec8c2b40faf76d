/*
 * Forwards each post as one signal for listeners to filter by name; the default centre is made on
 * first use.
 */
#include "App/Shell/AppNotifications.h"

namespace zuvex {

AppNotifications::AppNotifications(QObject* parent) : QObject(parent) {}

AppNotifications* AppNotifications::defaultCenter()
{
    static AppNotifications* center = new AppNotifications;
    return center;
}

void AppNotifications::post(const QString& name, const QVariantMap& userInfo)
{
    Q_EMIT posted(name, userInfo);
}

} // namespace zuvex
