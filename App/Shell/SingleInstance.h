#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

namespace zuvex {

//! One running application per user: the first launch listens on a socket in the user's runtime
//! folder, and a later launch tells it to come to the front instead of starting a second copy.
class SingleInstance final : public QObject
{
    Q_OBJECT

public:
    //! `name` is the socket's file name in the runtime folder.
    explicit SingleInstance(QString name, QObject* parent = nullptr);
    ~SingleInstance() override;

    //! Hands over to a running instance; true when one took over and this launch should end.
    bool handOver();
    //! Starts answering later launches; false when the socket cannot be made.
    bool listen();
    //! The socket's full path.
    const QString& path() const { return m_path; }

Q_SIGNALS:
    //! A later launch asked this one to come to the front.
    void raiseRequested();

private:
    QString m_path;
    QLocalServer* m_server = nullptr;
};

} // namespace zuvex
