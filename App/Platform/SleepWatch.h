#pragma once

#include <QDBusConnection>
#include <QObject>

namespace zuvex {

//! The machine's sleep and wake, as logind announces them (PrepareForSleep on the system bus).
class SleepWatch final : public QObject
{
    Q_OBJECT

public:
    explicit SleepWatch(QDBusConnection bus, QObject* parent = nullptr);

Q_SIGNALS:
    //! The machine has woken from sleep.
    void woke();

private Q_SLOTS:
    void prepareForSleep(bool start);

private:
    QDBusConnection m_bus;
};

} // namespace zuvex
