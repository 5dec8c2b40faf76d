#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <memory>

namespace zuvex::console {

class ProjectBoard;
class TestConsole;

//! The console's schedules as something the routes change: the list, a new schedule (daily at a
//! time or every few minutes, for a project the console knows), switching one on or off and
//! deleting it. A malformed body gets 400 `bad_request`, a project the console does not know 400
//! "нет проекта", an unknown id 404; every change answers {"ok":true}.
class ScheduleBoard
{
public:
    //! With a project board, only its projects' names are known; without one, every name is.
    static std::shared_ptr<ScheduleBoard> install(TestConsole& console, std::shared_ptr<ProjectBoard> projects = {});
    static QJsonObject scheduleJson(const QString& id, const QString& project, const QString& prompt, bool daily,
                                    const QString& time, int minutes, bool enabled = true);
    //! The demo fixture's schedules.
    void loadDemo();

    QJsonArray schedules;
    int created = 0;
};

} // namespace zuvex::console
