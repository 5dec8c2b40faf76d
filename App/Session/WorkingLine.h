#pragma once

#include "ZuvexCore/Support/Clock.h"

#include <QPointer>
#include <QWidget>

#include <chrono>
#include <memory>
#include <optional>

class QLabel;

namespace zuvex {

class SessionController;

//! While the agent works: a turning star, a status word that changes every four seconds and the
//! time since the line was shown. Its timers run only while it is shown; each showing after a
//! hide counts from 0 again.
class WorkingLine final : public QWidget
{
    Q_OBJECT

public:
    //! Time comes from `clock`, which must outlive the line.
    explicit WorkingLine(Clock* clock = Clock::system(), QWidget* parent = nullptr);

    //! Takes `waiting` and `question` from a chat's controller (borrowed) and follows them.
    void follow(SessionController* controller);
    void setWaiting(bool waiting);
    void setQuestion(bool question);
    //! While the console cannot be reached: the time and the star stand still.
    void setHeld(bool held);
    bool held() const { return m_heldAt.has_value(); }
    bool waiting() const { return m_waiting; }
    bool question() const { return m_question; }

    QString statusText() const;
    QString elapsedText() const;
    //! The star's turn as drawn last.
    double starAngle() const;
    //! Whether any of its timers waits.
    bool ticking() const { return m_starTick || m_textTick; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    class Star;

    void start();
    void stop();
    void tickText();
    void tickStar();
    void showTexts();
    void paintTokens();
    std::chrono::milliseconds sinceStart() const;

    Clock* m_clock;
    bool m_waiting = false;
    bool m_question = false;
    //! When the line was shown; none while it is hidden by its owner.
    std::optional<std::chrono::milliseconds> m_started;
    //! The time shown when the line was held; none while it counts.
    std::optional<std::chrono::milliseconds> m_heldAt;
    std::unique_ptr<Clock::Timer> m_starTick;
    std::unique_ptr<Clock::Timer> m_textTick;
    Star* m_star;
    QLabel* m_status;
    QLabel* m_elapsed;
    QPointer<SessionController> m_controller;
    QList<QMetaObject::Connection> m_followed;
};

} // namespace zuvex
