#pragma once

#include "App/State/SectionState.h"
#include "ZuvexCore/Cabinet/Schedule.h"

#include <QList>
#include <QString>

#include <optional>

namespace zuvex {

//! Everything the schedules section shows and decides, without pixels: the console's standing
//! orders as last read, the failure of the last read, and the changes sent from a row or from
//! the new-schedule sheet, each followed by a read of the list.
class SchedulesState final : public SectionState
{
    Q_OBJECT

public:
    //! What the sheet sends for a new schedule.
    struct NewSchedule
    {
        QString project;
        QString prompt;
        bool daily = true;
        QString time;
        qint64 minutes = 60;
    };

    explicit SchedulesState(RelayStore* store, QObject* parent = nullptr);

    const QList<Schedule>& plans() const { return m_plans; }
    //! The spinner shows while a read runs with nothing listed yet, and before the first one.
    bool loading() const;
    //! The failure of the last read; it stays while the list is read again, until a read succeeds.
    std::optional<QString> failure() const;

    //! A submission from the sheet runs: its call and the read after it.
    bool creating() const { return m_creating > 0; }
    //! The failure of the last submission, in the owner's words.
    std::optional<QString> creationFailure() const;
    //! A new sheet starts without the failure of an earlier one.
    void forgetCreationFailure() { setFailure(m_create, std::nullopt); }

    //! Reads the list again. Without a console the list empties, and no failure is said.
    QCoro::Task<void> load();
    //! Sends the opposite of the row's loaded state; a refusal is silent. The list changes only
    //! through the read that follows, also without a console.
    QCoro::Task<void> flip(Schedule schedule);
    //! As for a switch.
    QCoro::Task<void> remove(Schedule schedule);
    //! Sends the new schedule and, once the console has taken it, reads the list, then signals
    //! created(). The read runs even when the sheet has gone meanwhile. Without a console nothing
    //! is sent and the failure says so.
    QCoro::Task<void> create(NewSchedule schedule);

    //! What a failed submission says: the console's "нет проекта" in the owner's words, else as is.
    static QString submitFailureText(const QString& text);
    //! What a submission says when there is no console to send it to.
    static QString noConnectionText();

Q_SIGNALS:
    //! A new schedule was taken and the list read after it: the sheet may close.
    void created();

protected:
    QString noConsoleText() const override;

private:
    QCoro::Task<void> changeThenLoad(std::function<QCoro::Task<void>(RelayAPI&)> change);

    SectionCall m_read;
    SectionCall m_change;
    SectionCall m_create;
    QList<Schedule> m_plans;
    bool m_begun = false;
    int m_creating = 0;
    //! The failure shown while a read runs.
    std::optional<QString> m_kept;
};

} // namespace zuvex
