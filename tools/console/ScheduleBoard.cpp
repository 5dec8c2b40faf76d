/*
 * Keeps a list of schedules in memory and serves it over three routes: one reads it, one appends
 * to it, one switches or deletes an entry. The handlers share the board through captured shared
 * pointers, so it lives at least as long as they do. New and demo entries both get their shape
 * from scheduleJson(). A body is checked completely before the list is touched, so a refused
 * request leaves it as it was.
 */
#include "tools/console/ScheduleBoard.h"

#include "tools/console/DemoFixture.h"

#include "tools/console/ProjectBoard.h"
#include "tools/console/RecordedRequest.h"
#include "tools/console/Response.h"
#include "tools/console/TestConsole.h"

#include <QRegularExpression>

namespace zuvex::console {

namespace {

QString s(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

Response ok()
{
    return Response::json(QJsonObject{{s("ok"), true}});
}

Response badRequest()
{
    return Response::error(400, s("bad_request"));
}

bool isTimeOfDay(const QString& text)
{
    // Hours need two digits: 09:30 passes, 9:30 and 24:00 do not.
    static const QRegularExpression form(s("^([01][0-9]|2[0-3]):[0-5][0-9]$"));
    return form.match(text).hasMatch();
}

// A whole number of minutes the console runs at: at least one.
bool isPeriod(const QJsonValue& value)
{
    const double minutes = value.toDouble(-1);
    // The range is tested before the cast, so qint64 only sees small values; 1.5 fails because it
    // comes back as 1.
    return value.isDouble() && minutes >= 1 && minutes <= 10080 && minutes == double(qint64(minutes));
}

bool knows(const ProjectBoard& projects, const QString& name)
{
    for (const ProjectBoard::Project& p : projects.projects)
        if (p.project.value(s("name")).toString() == name)
            return true;
    return false;
}

} // namespace

QJsonObject ScheduleBoard::scheduleJson(const QString& id, const QString& project, const QString& prompt, bool daily,
                                        const QString& time, int minutes, bool enabled)
{
    // The creation time is a constant, so the same arguments give the same object whenever they
    // are passed.
    QJsonObject schedule{{s("id"), id},           {s("project"), project},
                         {s("prompt"), prompt},   {s("kind"), daily ? s("daily") : s("interval")},
                         {s("enabled"), enabled}, {s("createdAt"), 1766140800000.0}};
    // An entry carries either time or minutes, never both; the POST check below holds request
    // bodies to the same rule.
    if (daily)
        schedule.insert(s("time"), time);
    else
        schedule.insert(s("minutes"), minutes);
    return schedule;
}

std::shared_ptr<ScheduleBoard> ScheduleBoard::install(TestConsole& console, std::shared_ptr<ProjectBoard> projects)
{
    auto board = std::make_shared<ScheduleBoard>();
    console.route("GET", s("/api/old/schedules"), [board](const RecordedRequest&) {
        return Response::json(QJsonObject{{s("schedules"), board->schedules}});
    });
    console.route("POST", s("/api/old/schedules"), [board, projects](const RecordedRequest& r) {
        const QJsonObject body = r.json().toObject();
        const QJsonValue project = body.value(s("project"));
        const QJsonValue prompt = body.value(s("prompt"));
        const QString kind = body.value(s("kind")).toString();
        // A body that is not a JSON object has become an empty one by now and is refused here, as
        // is a prompt of nothing but spaces.
        if (!project.isString() || !prompt.isString() || prompt.toString().trimmed().isEmpty())
            return badRequest();
        const bool daily = kind == s("daily");
        // The conditional splits the whole test: daily needs a valid time and no minutes, anything
        // else must be an interval with a valid period and no time. An unknown or missing kind
        // therefore fails in the second half.
        if (daily ? !isTimeOfDay(body.value(s("time")).toString()) || body.contains(s("minutes"))
                  : kind != s("interval") || !isPeriod(body.value(s("minutes"))) || body.contains(s("time")))
            return badRequest();
        // The names are looked up at the time of the request, so projects added or renamed after
        // install() count.
        if (projects && !knows(*projects, project.toString()))
            return Response::error(400, s("нет проекта"));
        // The counter only grows here, so the first id is sch-1 and deleting an entry does not
        // free its number for the next one.
        board->schedules.append(scheduleJson(s("sch-") + QString::number(++board->created), project.toString(),
                                             prompt.toString(), daily, body.value(s("time")).toString(),
                                             body.value(s("minutes")).toInt()));
        return ok();
    });
    console.route("POST", s("/api/old/schedules/update"), [board](const RecordedRequest& r) {
        const QJsonObject body = r.json().toObject();
        const QJsonValue id = body.value(s("id"));
        const bool remove = body.value(s("delete")).toBool(false);
        // Deleting needs just the id; without delete, enabled must be a real boolean, not 0 or
        // "true".
        if (!id.isString() || (!remove && !body.value(s("enabled")).isBool()))
            return badRequest();
        for (qsizetype i = 0; i < board->schedules.size(); ++i) {
            QJsonObject schedule = board->schedules.at(i).toObject();
            if (schedule.value(s("id")).toString() != id.toString())
                continue;
            if (remove) {
                board->schedules.removeAt(i);
            } else {
                schedule.insert(s("enabled"), body.value(s("enabled")));
                // The entry was read as a copy, so the change has to be written back into the
                // array.
                board->schedules.replace(i, schedule);
            }
            return ok();
        }
        return Response::error(404, s("not_found"));
    });
    return board;
}

void ScheduleBoard::loadDemo()
{
    schedules = QJsonArray();
    for (const QJsonValue& v : demo::fixture().value(s("schedules")).toArray()) {
        const QJsonObject o = v.toObject();
        const QString time = o.value(s("time")).toString();
        // The fixture names no kind: an entry with a time is daily, one without runs by its
        // minutes.
        schedules.append(scheduleJson(o.value(s("id")).toString(), o.value(s("project")).toString(),
                                      o.value(s("prompt")).toString(), !time.isEmpty(), time,
                                      o.value(s("minutes")).toInt(), o.value(s("enabled")).toBool()));
    }
}

} // namespace zuvex::console
