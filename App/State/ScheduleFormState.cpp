/*
 * Decides what the new-schedule sheet may send: which project is filled in when none is picked,
 * when the fields are complete, and how they become a submission.
 */
#include "App/State/ScheduleFormState.h"

#include <QLocale>

using namespace Qt::StringLiterals;

namespace zuvex {

const QList<qint64>& ScheduleFormState::intervalChoices()
{
    static const QList<qint64> choices{5, 10, 15, 30, 60, 120, 180, 360, 720};
    return choices;
}

QString ScheduleFormState::firstActiveProject(const QList<RelayProject>& projects)
{
    for (const RelayProject& p : projects)
        if (!p.archived)
            return p.name;
    return {};
}

bool ScheduleFormState::canSubmit(const QString& prompt, const QString& project, bool saving)
{
    // A prompt of blanks alone counts as empty, since submission() would trim it to nothing.
    return !prompt.trimmed().isEmpty() && !project.isEmpty() && !saving;
}

QString ScheduleFormState::timeText(QTime time)
{
    return QLocale(QLocale::Russian, QLocale::Russia).toString(time, u"HH:mm"_s);
}

void ScheduleFormState::pickProject(const QList<RelayProject>& projects)
{
    if (project.isEmpty())
        project = firstActiveProject(projects);
}

SchedulesState::NewSchedule ScheduleFormState::submission() const
{
    // Filled by position, so the order must follow NewSchedule's fields: project, prompt and time
    // are all strings, and a swap would still compile.
    return {project, prompt.trimmed(), daily, timeText(time), minutes};
}

} // namespace zuvex
