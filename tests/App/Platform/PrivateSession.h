#pragma once

// A D-Bus session of the test's own, with the real desktop services it needs, so that an
// integration test never touches the user's keyring or notifications.

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

#include <signal.h>

namespace zuvex::test {

class PrivateSession
{
public:
    ~PrivateSession()
    {
        for (auto it = m_processes.rbegin(); it != m_processes.rend(); ++it) {
            (*it)->terminate();
            if (!(*it)->waitForFinished(2000))
                (*it)->kill();
        }
    }

    //! Starts a private bus; call before anything touches the session bus.
    bool startBus()
    {
        QProcess* bus = spawn(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        if (!bus->waitForReadyRead(5000))
            return false;
        const QByteArray address = bus->readLine().trimmed();
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
        qputenv("XDG_DATA_HOME", m_home.path().toUtf8() + "/data");
        qputenv("XDG_RUNTIME_DIR", m_home.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", m_home.path().toUtf8() + "/config");
        return !address.isEmpty();
    }

    //! gnome-keyring's Secret Service with a fresh, unlocked login keyring.
    bool startKeyring()
    {
        QProcess* keyring = spawn(QStringLiteral("gnome-keyring-daemon"),
                                  {QStringLiteral("--foreground"), QStringLiteral("--unlock"), QStringLiteral("--components=secrets")});
        keyring->write("test-password");
        keyring->closeWriteChannel();
        return waitForName(QStringLiteral("org.freedesktop.secrets"));
    }

    //! A virtual X display with dunst; `dmenu` is dunst's menu program (it picks a button).
    bool startNotificationServer(const QString& dmenu)
    {
        QProcess* xvfb = spawn(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("800x600x24")});
        if (!xvfb->waitForReadyRead(10000))
            return false;
        const QByteArray display = ':' + xvfb->readLine().trimmed();
        qputenv("DISPLAY", display);
        const QString config = m_home.path() + QStringLiteral("/dunstrc");
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write("[global]\n    dmenu = " + dmenu.toUtf8() + "\n");
        file.close();
        m_notificationServer = spawn(QStringLiteral("dunst"), {QStringLiteral("-config"), config});
        return waitForName(QStringLiteral("org.freedesktop.Notifications"));
    }

    QString home() const { return m_home.path(); }

    //! Stops or resumes the notification server: while stopped, what is sent to it waits unanswered.
    void holdNotificationServer(bool hold)
    {
        if (m_notificationServer && m_notificationServer->processId() > 0)
            ::kill(pid_t(m_notificationServer->processId()), hold ? SIGSTOP : SIGCONT);
    }

private:
    QProcess* spawn(const QString& program, const QStringList& args)
    {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::SeparateChannels);
        p->setProcessEnvironment(QProcessEnvironment::systemEnvironment());
        p->start(program, args);
        p->waitForStarted(5000);
        m_processes.push_back(std::move(p));
        return m_processes.back().get();
    }

    static bool waitForName(const QString& name)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 10000) {
            if (QDBusConnection::sessionBus().interface()->isServiceRegistered(name))
                return true;
            QTest::qWait(50);
        }
        return false;
    }

    QTemporaryDir m_home;
    std::vector<std::unique_ptr<QProcess>> m_processes;
    QProcess* m_notificationServer = nullptr;
};

} // namespace zuvex::test
