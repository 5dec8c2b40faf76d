#pragma once

#include "App/State/SchedulesState.h"
#include "ZuvexCore/Relay/RelayProject.h"

#include <QList>
#include <QString>
#include <QTime>

namespace zuvex {

//! What the new-schedule sheet holds and decides, without pixels: the project, the prompt and
//! when it runs, as the owner enters them. A fresh sheet starts from the defaults.
class ScheduleFormState final
{
public:
    //! The periods the interval picker offers, in minutes, in its order.
    static const QList<qint64>& intervalChoices();
    //! The name of the first project that is not archived; empty when there is none.
    static QString firstActiveProject(const QList<RelayProject>& projects);
    static bool canSubmit(const QString& prompt, const QString& project, bool saving);
    //! Hour and minute as the console keeps a daily time: "07:05".
    static QString timeText(QTime time);

    //! Chooses the first active project while none is chosen; a chosen one is left alone.
    void pickProject(const QList<RelayProject>& projects);
    bool canSubmit(bool saving) const { return canSubmit(prompt, project, saving); }
    //! What goes out: the project as chosen, the prompt trimmed, both the time and the period.
    SchedulesState::NewSchedule submission() const;

    QString project;
    QString prompt;
    bool daily = true;
    QTime time{9, 0};
    qint64 minutes = 60;
};

} // namespace zuvex
