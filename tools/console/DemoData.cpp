/*
 * Fills a console with a small built-in set of projects and one chat, then adds the routes that
 * read them. The JSON text is parsed once per install and split in two: events go into the
 * console's own log, while projects and sessions are captured by their handlers. The two lists
 * therefore stay as they were at install, but the events route reads the log on each request and
 * also returns what was appended later.
 */
#include "tools/console/DemoData.h"

#include "tools/console/TestConsole.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace zuvex::console {

namespace {

const char kDemo[] = R"json({
  "projects": [
    {"id": "zuvex", "name": "Zuvex", "path": "/home/demo/src/zuvex"},
    {"id": "notes", "name": "Заметки", "path": "/home/demo/src/notes"}
  ],
  "sessions": [
    {
      "id": "demo-session",
      "projectId": "zuvex",
      "title": "Починить форму входа",
      "state": "idle",
      "events": [
        {"type": "user_message", "text": "Почему форма входа не принимает пароль с пробелом?"},
        {"type": "assistant_message", "text": "Смотрю обработчик формы."},
        {"type": "tool_call", "tool": "read_file", "input": {"path": "src/login.ts"}},
        {"type": "tool_result", "tool": "read_file", "ok": true},
        {"type": "assistant_message", "text": "Пароль обрезается через trim(); убираю это."}
      ]
    }
  ]
})json";

// Works on copies, so the caller's sessions keep their events. The list goes out without them
// because a client fetches them per session from the events route.
QJsonArray withoutEvents(const QJsonArray& sessions)
{
    QJsonArray result;
    for (const QJsonValue& session : sessions) {
        QJsonObject object = session.toObject();
        object.remove(QLatin1String("events"));
        result.append(object);
    }
    return result;
}

} // namespace

QJsonObject DemoData::json()
{
    // Text that fails to parse would give an empty object, and so empty lists rather than an
    // error.
    return QJsonDocument::fromJson(QByteArray(kDemo)).object();
}

void DemoData::install(TestConsole& console)
{
    const QJsonObject demo = json();
    const QJsonArray sessions = demo.value(QLatin1String("sessions")).toArray();
    for (const QJsonValue& session : sessions) {
        const QString id = session[QLatin1String("id")].toString();
        for (const QJsonValue& event : session[QLatin1String("events")].toArray())
            console.appendEvent(id, event.toObject());
    }

    const QJsonArray projects = demo.value(QLatin1String("projects")).toArray();
    const QJsonArray sessionList = withoutEvents(sessions);
    console.route("GET", QStringLiteral("/api/projects"), [projects](const RecordedRequest&) {
        return Response::json(QJsonObject{{QStringLiteral("projects"), projects}});
    });
    console.route("GET", QStringLiteral("/api/sessions"), [sessionList](const RecordedRequest&) {
        return Response::json(QJsonObject{{QStringLiteral("sessions"), sessionList}});
    });
    console.route("GET", QStringLiteral("/api/sessions/{id}/events"), [&console](const RecordedRequest& request) {
        const QString id = request.capture(QStringLiteral("id"));
        // An unknown session gets 404, which keeps it apart from a known one with nothing new,
        // where the answer is an empty list.
        if (!console.sessionIds().contains(id))
            return Response::error(404, QStringLiteral("not_found"));
        // A missing or non-numeric "since" converts to 0, which asks for all events numbered from
        // 1.
        const qint64 since = request.queryValue("since").toLongLong();
        QJsonArray events;
        for (const QJsonObject& event : console.events(id)) {
            // The comparison is strict, so a client passes the last number it has seen: with five
            // events, since=3 returns 4 and 5. An event without a seq reads as 0 and is left out
            // when since is 0.
            if (event.value(QLatin1String("seq")).toInteger() > since)
                events.append(event);
        }
        return Response::json(QJsonObject{{QStringLiteral("events"), events}});
    });
}

} // namespace zuvex::console
