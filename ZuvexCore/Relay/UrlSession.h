#pragma once

#include <QObject>

#include <chrono>

class QNetworkAccessManager;

namespace zuvex {

class Clock;

//! What a client sends its requests through: one network manager and the session's time-outs.
//! The two process-wide sessions live as long as the application object.
class UrlSession final : public QObject
{
    Q_OBJECT

public:
    struct Timeouts
    {
        //! The longest wait for more data.
        std::chrono::milliseconds request;
        //! The limit of a whole transfer.
        std::chrono::milliseconds resource;
    };

    //! A session of its own (tests); `clock` runs the time-outs and must outlive the session.
    UrlSession(Timeouts timeouts, Clock* clock, QObject* parent = nullptr);
    ~UrlSession() override;

    //! Every client of the application: 15 s without data, 45 s for a whole transfer.
    static UrlSession* quick();
    //! The live session stream: 120 s without data, seven days in all.
    static UrlSession* stream();

    QNetworkAccessManager* manager() const { return m_manager; }
    Timeouts timeouts() const { return m_timeouts; }
    Clock* clock() const { return m_clock; }

private:
    QNetworkAccessManager* m_manager;
    Timeouts m_timeouts;
    Clock* m_clock;
};

} // namespace zuvex
