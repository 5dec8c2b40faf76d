#include "App/Platform/SleepWatch.h"

using namespace Qt::StringLiterals;

namespace zuvex {

SleepWatch::SleepWatch(QDBusConnection bus, QObject* parent)
    : QObject(parent)
    , m_bus(std::move(bus))
{
    m_bus.connect(u"org.freedesktop.login1"_s, u"/org/freedesktop/login1"_s, u"org.freedesktop.login1.Manager"_s,
                  u"PrepareForSleep"_s, this, SLOT(prepareForSleep(bool)));
}

void SleepWatch::prepareForSleep(bool start)
{
    // True as the machine goes to sleep, false once it is back.
    if (!start)
        Q_EMIT woke();
}

} // namespace zuvex
