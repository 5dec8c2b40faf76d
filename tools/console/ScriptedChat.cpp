/*
 * Serves an HTTP test console with made-up projects, chats, event pages, models and usage, and
 * takes the commands that steer a chat. One fixed story about a login form is built as an event
 * log and loaded into the console, which then holds the log, while the chats' own fields live in a
 * shared Chats object captured by the route handlers. A read route joins the two: the stored chat
 * plus numbers taken from the log. A command route first resolves its chat, then checks the
 * request, then logs an event where the command has one, and last calls the hook if it is set. A
 * script can thus answer a command with events that follow it in the log.
 */
#include "tools/console/ScriptedChat.h"

#include "tools/console/RecordedRequest.h"
#include "tools/console/Response.h"
#include "tools/console/TestConsole.h"

#include <QDateTime>
#include <QJsonArray>
#include <QSet>

#include <memory>

namespace zuvex::console {

namespace {

// The texts here are UTF-8 literals, many of them Cyrillic, so they are decoded as UTF-8
// explicitly. The argument must be null-terminated.
QString s(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// The devices' saved tab sets, by device kind, as the workspace publishes and reads them.
void installTabSets(TestConsole& console)
{
    // Both handlers hold this object, so a set saved by PUT is what the next GET returns. Each
    // call of this function starts with its own empty store.
    auto sets = std::make_shared<QJsonObject>();
    console.route("GET", s("/api/workspace/tabs"), [sets](const RecordedRequest&) { return Response::json(*sets); });
    console.route("PUT", s("/api/workspace/tabs"), [sets](const RecordedRequest& r) {
        const QJsonObject body = r.json().toObject();
        const QJsonValue device = body.value(s("device"));
        const QJsonValue ids = body.value(s("ids"));
        // For an "ids" that is no array, toArray() below gives an empty array and the loop does
        // nothing, so the array check has to be made here. An empty array passes: a device may
        // save that it has no tabs.
        bool wellFormed = device.isString() && !device.toString().isEmpty() && ids.isArray();
        for (const QJsonValue& id : ids.toArray())
            wellFormed = wellFormed && id.isString();
        if (!wellFormed)
            return Response::error(400, s("bad_request"));
        // The key is the device kind, so a second PUT for the same kind overwrites the first and
        // other kinds stay. The time is a double because JSON numbers are; milliseconds since the
        // epoch fit in it exactly.
        sets->insert(device.toString(), QJsonObject{{s("ids"), ids},
                                                    {s("updatedAt"), double(QDateTime::currentMSecsSinceEpoch())}});
        return Response::json(QJsonObject{{s("ok"), true}});
    });
}

QJsonObject display(const char* kind, const char* title, const char* subtitle)
{
    return QJsonObject{{s("kind"), s(kind)}, {s("title"), s(title)}, {s("subtitle"), s(subtitle)}};
}

// The file content that the scripted Read returns. Its line with form.password.trim() must stay
// equal to the old text of the `fix` edit in eventLog(), or the edit would replace something the
// chat never showed.
QString loginSource()
{
    return s("import { api } from './api';\n"
             "\n"
             "export async function submitLogin(form: LoginForm): Promise<Session> {\n"
             "  const login = form.login.trim();\n"
             "  const password = form.password.trim();\n"
             "  if (!login || !password) {\n"
             "    throw new FormError('Заполните логин и пароль');\n"
             "  }\n"
             "  return api.post('/session', { login, password });\n"
             "}\n");
}

// Output of the scripted test command, before the test is updated (passing false) and after it.
// The summary lines are fixed text, so a case added to or taken from the list needs its counts
// changed by hand.
QString testRun(bool passing)
{
    QString out = s("> zuvex-web@2.4.0 test\n> vitest run login\n\n");
    const char* const cases[] = {"принимает логин и пароль", "показывает ошибку без пароля",
                                 "не отправляет пустую форму", "сохраняет пароль с пробелом в конце",
                                 "обрезает пробелы в логине"};
    for (const char* name : cases) {
        // A failing run marks the case whose name holds both words, here just the fourth: the
        // first has the password but no space, the fifth the space but no password, and the second
        // has the password in another word form. That gives the "1 failed | 4 passed" of the
        // summary.
        const bool fails = !passing && QByteArray(name).contains("пробел") && QByteArray(name).contains("пароль");
        out += (fails ? s(" ✗ ") : s(" ✓ ")) + s("src/login.test.ts > ") + s(name) + s(fails ? "\n" : " 3ms\n");
    }
    if (!passing)
        out += s("\nAssertionError: expected 'secret' to be 'secret '\n"
                 " ❯ src/login.test.ts:41:32\n\n Test Files  1 failed (1)\n      Tests  1 failed | 4 passed (5)\n");
    else
        out += s("\n Test Files  1 passed (1)\n      Tests  5 passed (5)\n   Duration  1.42s\n");
    return out;
}

// The same key names serve the permission request and the tool call, so one object built here can
// be used for both.
QJsonObject editInput(const char* path, const char* oldText, const char* newText)
{
    return QJsonObject{{s("file_path"), s(path)}, {s("old_string"), s(oldText)}, {s("new_string"), s(newText)}};
}

// The `archived` flag also sets "pinned" and "isDirty", both to its opposite. The two counts are
// plain numbers from the caller and have to be kept in step with sessions().
QJsonObject projectJson(const char* id, const char* name, const char* path, bool archived, int sessions, int active)
{
    return QJsonObject{{s("id"), s(id)},
                       {s("name"), s(name)},
                       {s("path"), s(path)},
                       {s("branch"), s("main")},
                       {s("isGit"), true},
                       {s("pinned"), !archived},
                       {s("archived"), archived},
                       {s("isDirty"), !archived},
                       {s("isRemote"), false},
                       {s("updatedAt"), ScriptedChat::startTs},
                       {s("sessionCount"), sessions},
                       {s("activeSessionCount"), active}};
}

// Tells whether a request of the given type is in the chat's log and was not closed through a
// route. It does not look for a decision event in the log; the permission route does that itself
// before it asks here.
bool isOpenRequest(const TestConsole& console, const ScriptedChat::Chats& state, const QString& sessionId, const QString& requestId,
                   const char* type)
{
    // The key joins chat and request because request ids are unique within a chat at best:
    // "s-login/perm-1" does not close a "perm-1" of another chat.
    if (state.closedRequests.contains(sessionId + u'/' + requestId))
        return false;
    for (const QJsonObject& event : console.events(sessionId)) {
        if (event.value(s("type")).toString() == s(type)
            && event.value(s("payload")).toObject().value(s("requestId")).toString() == requestId)
            return true;
    }
    return false;
}

// Time stamp for an event that a route logs: one second after the last event, or startTs for an
// empty log. After the full scripted log, whose last event is at 1765000021000.5, it gives
// 1765000022000.5.
double nextTs(const TestConsole& console, const ScriptedChat::Chats& chats, const QString& sessionId)
{
    const QList<QJsonObject> log = console.events(sessionId);
    const double next = log.isEmpty() ? ScriptedChat::startTs : log.last().value(s("ts")).toDouble() + 1000;
    // The larger of the two is taken, so the stamps still ascend when the last logged event lies
    // ahead of the clock.
    return chats.stampNow ? std::max(next, double(QDateTime::currentMSecsSinceEpoch())) : next;
}

Response ok()
{
    return Response::json(QJsonObject{{s("ok"), true}});
}

// A file name the console stores as it is: one path segment, not a step out of its folder.
bool isPlainName(const QString& name)
{
    // The name becomes the last part of an upload path in the files and attach answers. Both kinds
    // of slash are refused; dots are refused just as the whole names "." and "..", so "a..b"
    // passes.
    return !name.isEmpty() && name != s(".") && name != s("..") && !name.contains(u'/') && !name.contains(u'\\');
}

} // namespace

// The pointer leads into `sessions` itself, so writing through it changes the stored chat. It
// holds until the list is changed: appending a chat may move the elements, so look the chat up
// again after that.
QJsonObject* ScriptedChat::Chats::find(const QString& id)
{
    for (QJsonObject& session : sessions)
        if (session.value(s("id")).toString() == id)
            return &session;
    return nullptr;
}

// Works on a copy, so the stored "lastSeq" and "eventCount" keep their old values and the log
// stays the one source for both. An unknown id gives an empty object.
QJsonObject ScriptedChat::Chats::current(const TestConsole& console, const QString& id)
{
    const QJsonObject* session = find(id);
    if (!session)
        return {};
    QJsonObject out = *session;
    const QList<QJsonObject> log = console.events(id);
    // The highest number is searched for instead of read from the last entry, so the result does
    // not depend on the log's order. An empty log gives 0.
    qint64 last = 0;
    for (const QJsonObject& event : log)
        last = std::max(last, event.value(s("seq")).toInteger());
    out.insert(s("lastSeq"), last);
    out.insert(s("eventCount"), qint64(log.size()));
    return out;
}

// The first project's counts, 2 chats and 1 active, match sessions(): two chats belong to it and
// the remote one is "running".
QJsonObject ScriptedChat::projects()
{
    return QJsonObject{{s("projects"),
                        QJsonArray{projectJson("zuvex", "Зувекс", "/srv/zuvex", false, 2, 1),
                                   projectJson("notes", "Заметки", "/srv/notes", true, 0, 0)}}};
}

QList<QJsonObject> ScriptedChat::sessions()
{
    // The scripted events are numbered from 1 without gaps, so the size of the log, 21, is also
    // its last number and serves for both fields.
    const qint64 events = eventLog().size();
    QJsonObject scripted{{s("id"), sessionId},
                         {s("projectId"), projectId},
                         {s("title"), s("Пароль с пробелом в форме входа")},
                         {s("state"), s("idle")},
                         {s("permissionMode"), s("default")},
                         {s("model"), s("sonnet")},
                         {s("effort"), s("medium")},
                         {s("lastSeq"), events},
                         {s("eventCount"), events},
                         {s("pendingPermissions"), 0},
                         {s("pinned"), true},
                         {s("isRemote"), false},
                         {s("createdAt"), startTs},
                         {s("updatedAt"), startTs + 20 * 1000}};
    // This chat has no events, and "isRemote" makes the command routes refuse it with 409, while
    // the read routes serve it like any other.
    QJsonObject remote{{s("id"), remoteSessionId},
                       {s("projectId"), projectId},
                       {s("title"), s("Миграция базы в терминале")},
                       {s("state"), s("running")},
                       {s("permissionMode"), s("acceptEdits")},
                       {s("lastSeq"), 0},
                       {s("eventCount"), 0},
                       {s("pendingPermissions"), 0},
                       {s("pinned"), false},
                       {s("isRemote"), true},
                       {s("machine"), s("mac-mini")},
                       {s("createdAt"), startTs - 3600 * 1000},
                       {s("updatedAt"), startTs}};
    return {scripted, remote};
}

// Builds the story as pairs of type and payload and numbers them at the end. "toolUseId" ties a
// tool call to its result, and "requestId" ties a permission request to its decision; "perm-1"
// also names "toolu-2", the call that runs once it is allowed.
QList<QJsonObject> ScriptedChat::eventLog()
{
    const QJsonObject loginDisplay = display("edit", "login.ts", "src");
    const QJsonObject testDisplay = display("edit", "login.test.ts", "src");
    const QJsonObject runDisplay = display("bash", "npm test -- login", "Прогнать тесты формы входа");
    // Shared by the failing and the passing run, so that both show the same command and differ in
    // their result alone.
    const QJsonObject runInput{{s("command"), s("npm test -- login")},
                               {s("description"), s("Прогнать тесты формы входа")},
                               {s("timeout"), 120000}};
    // Used in the permission request and again in the tool call after it: what is executed is
    // exactly what was allowed.
    const QJsonObject fix = editInput("/srv/zuvex/src/login.ts", "const password = form.password.trim();",
                                      "const password = form.password;");
    const QJsonObject testFix = editInput("/srv/zuvex/src/login.test.ts",
                                          "it('сохраняет пароль с пробелом в конце', () => {\n"
                                          "  expect(submitted.password).toBe('secret');",
                                          "it('сохраняет пароль с пробелом в конце', () => {\n"
                                          "  expect(submitted.password).toBe('secret ');");
    // An entry's place decides its number: the permission request is the 7th and the question the
    // 14th. The constants permissionRequestSeq and questionSeq state these places, so an entry put
    // in or taken out before them means changing the constants too.
    const QList<std::pair<const char*, QJsonObject>> script = {
        {"user", {{s("text"), s("Почему форма входа не принимает пароль с пробелом в конце?")}, {s("author"), s("owner")}}},
        {"thinking", {{s("text"), s("Пароль, скорее всего, меняется до отправки. Начну с обработчика формы, "
                                    "потом посмотрю тесты.")}}},
        {"text", {{s("text"), s("Посмотрю обработчик формы входа.")}}},
        {"tool_use", {{s("name"), s("Read")}, {s("toolUseId"), s("toolu-1")},
                      {s("input"), QJsonObject{{s("file_path"), s("/srv/zuvex/src/login.ts")}}},
                      {s("display"), display("read", "login.ts", "src")}}},
        {"tool_result", {{s("toolUseId"), s("toolu-1")}, {s("content"), loginSource()}, {s("isError"), false}}},
        {"text", {{s("text"), s("Пароль обрезается через `trim()` перед отправкой — пробел в конце теряется. "
                                "Уберу обрезку пароля, логин оставлю как есть.")}}},
        {"permission_request", {{s("requestId"), s("perm-1")}, {s("name"), s("Edit")}, {s("toolUseId"), s("toolu-2")},
                                {s("input"), fix}, {s("display"), loginDisplay}}},
        {"permission_decision", {{s("requestId"), s("perm-1")}, {s("decision"), s("allow")}}},
        {"tool_use", {{s("name"), s("Edit")}, {s("toolUseId"), s("toolu-2")}, {s("input"), fix},
                      {s("display"), loginDisplay},
                      {s("edit"), QJsonObject{{s("added"), 1}, {s("removed"), 1}}}}},
        {"tool_result", {{s("toolUseId"), s("toolu-2")}, {s("content"), s("Файл src/login.ts обновлён.")},
                         {s("isError"), false}}},
        {"tool_use", {{s("name"), s("Bash")}, {s("toolUseId"), s("toolu-3")}, {s("input"), runInput},
                      {s("display"), runDisplay}}},
        {"tool_result", {{s("toolUseId"), s("toolu-3")}, {s("content"), testRun(false)}, {s("isError"), true},
                         {s("durationMs"), 2140}}},
        {"text", {{s("text"), s("Один тест закрепляет старое поведение: он ждёт, что пробел обрежется.")}}},
        {"question", {{s("requestId"), s("q-1")},
                      {s("questions"),
                       QJsonArray{QJsonObject{
                           {s("question"), s("Что сделать со старым тестом?")},
                           {s("header"), s("Тест")},
                           {s("multiSelect"), false},
                           {s("options"),
                            QJsonArray{QJsonObject{{s("label"), s("Обновить тест")},
                                                   {s("description"), s("Пароль сохраняется как введён")}},
                                       QJsonObject{{s("label"), s("Удалить тест")}}}}}}}}},
        {"text", {{s("text"), s("Обновляю тест под новое поведение.")}}},
        {"tool_use", {{s("name"), s("Edit")}, {s("toolUseId"), s("toolu-4")}, {s("input"), testFix},
                      {s("display"), testDisplay},
                      {s("edit"), QJsonObject{{s("added"), 2}, {s("removed"), 2}}}}},
        {"tool_result", {{s("toolUseId"), s("toolu-4")}, {s("content"), s("Файл src/login.test.ts обновлён.")},
                         {s("isError"), false}}},
        {"tool_use", {{s("name"), s("Bash")}, {s("toolUseId"), s("toolu-5")}, {s("input"), runInput},
                      {s("display"), runDisplay}}},
        {"tool_result", {{s("toolUseId"), s("toolu-5")}, {s("content"), testRun(true)}, {s("isError"), false},
                         {s("durationMs"), 1420}}},
        {"text", {{s("text"), s("Готово: пароль больше не обрезается, **все 5 тестов** формы входа проходят.")}}},
        {"result", {{s("text"), s("Пароль с пробелом в конце теперь принимается.")},
                    {s("isError"), false},
                    {s("costUsd"), 0.1834},
                    {s("durationMs"), 48210},
                    {s("tokens"), QJsonObject{{s("input"), 18234}, {s("output"), 2210}, {s("total"), 20444}}},
                    {s("context"), QJsonObject{{s("used"), 48211}, {s("window"), 200000}}}}},
    };
    QList<QJsonObject> log;
    qint64 seq = 0;
    for (const auto& [type, payload] : script) {
        ++seq;
        // Events lie one second apart, and the added half millisecond makes each stamp a fraction:
        // the first is 1765000001000.5. A reader that takes "ts" for an integer shows up with this
        // data.
        log.append(QJsonObject{{s("seq"), seq},
                               {s("type"), s(type)},
                               {s("payload"), payload},
                               {s("ts"), startTs + double(seq) * 1000 + 0.5}});
    }
    return log;
}

// The defaults name ids from the two lists below, and the scripted chat in sessions() uses the
// same "sonnet" and "medium"; keep them in step when an option is renamed.
QJsonObject ScriptedChat::catalogue()
{
    auto option = [](const char* id, const char* name) {
        return QJsonObject{{s("id"), s(id)}, {s("name"), s(name)}};
    };
    return QJsonObject{
        {s("defaults"), QJsonObject{{s("model"), s("sonnet")}, {s("effort"), s("medium")}}},
        {s("owner"), s("demo")},
        {s("models"), QJsonArray{option("", "По умолчанию"), option("opus", "Opus"), option("sonnet", "Sonnet"),
                                 option("haiku", "Haiku")}},
        {s("efforts"), QJsonArray{option("low", "Быстро"), option("medium", "Средне"), option("high", "Глубоко")}}};
}

// The reset times count from startTs and not from the clock, so the answer is the same on each
// call: two hours later is 1765007200000. The representative claim names the seven-day window, the
// fuller one with 0.71 against 0.42.
QJsonObject ScriptedChat::usage()
{
    return QJsonObject{
        {s("fiveHour"), QJsonObject{{s("utilization"), 0.42}, {s("resetAt"), startTs + 2 * 3600 * 1000.0},
                                    {s("status"), s("allowed")}}},
        {s("sevenDay"), QJsonObject{{s("utilization"), 0.71}, {s("resetAt"), startTs + 3 * 24 * 3600 * 1000.0},
                                    {s("status"), s("allowed_warning")}}},
        {s("representativeClaim"), s("seven_day")},
        {s("subscriptionType"), s("max")},
        {s("measuredAt"), startTs}};
}

// Fills the log before the routes are added, so the first request already finds the whole story.
// The returned object is the one the handlers use: the caller sets hooks or `stampNow` on it
// afterwards.
std::shared_ptr<ScriptedChat::Chats> ScriptedChat::install(TestConsole& console)
{
    for (const QJsonObject& event : eventLog())
        console.appendEvent(sessionId, event);
    auto chats = std::make_shared<Chats>();
    chats->sessions = sessions();
    installRoutes(console, chats);
    return chats;
}

// Handlers read the hooks from the shared chats at the time of a request, so they can be set or
// replaced after this call. An unset hook is skipped and the command still succeeds.
void ScriptedChat::installRoutes(TestConsole& console, const std::shared_ptr<Chats>& chats)
{
    // Though this is a reference, a lambda that captures it by copy gets its own shared_ptr, so
    // the chats live on in the handlers when the caller drops its pointer.
    const std::shared_ptr<Chats>& state = chats;
    // Captured as a plain pointer with no share in ownership, so the console must outlive every
    // handler that uses it.
    TestConsole* c = &console;

    // A command's chat: absent with the refusal to send when it is unknown or remote.
    auto commandTarget = [state](const RecordedRequest& request, std::optional<Response>& refusal) -> QJsonObject* {
        // The caller passes an empty `refusal`. It is filled exactly when null is returned, which
        // is why the routes may dereference it after a null without a further check.
        QJsonObject* session = state->find(request.capture(s("id")));
        if (!session)
            refusal = Response::error(404, s("not_found"));
        else if (session->value(s("isRemote")).toBool())
            refusal = Response::error(409, s("session_is_remote"));
        return refusal ? nullptr : session;
    };

    // Built once and copied into the handler. Chats created later through the POST route do not
    // change the counts in this list.
    const QJsonObject projectList = projects();
    console.route("GET", s("/api/projects"), [projectList](const RecordedRequest&) { return Response::json(projectList); });
    // Lists the chats whose "projectId" matches, in stored order, each with fresh numbers from the
    // log. An unknown project gives an empty list and not a 404.
    console.route("GET", s("/api/projects/{id}/sessions"), [state, c](const RecordedRequest& request) {
        const QString id = request.capture(s("id"));
        QJsonArray list;
        for (const QJsonObject& session : std::as_const(state->sessions))
            if (session.value(s("projectId")).toString() == id)
                list.append(state->current(*c, session.value(s("id")).toString()));
        return Response::json(QJsonObject{{s("sessions"), list}});
    });
    console.route("POST", s("/api/projects/{id}/sessions"), [state](const RecordedRequest& request) {
        const QJsonObject body = request.json().toObject();
        // The counter rises before use and does not go back, so the first chat is "s-new-1" and no
        // id from here is given twice for the same chats.
        const QString id = s("s-new-") + QString::number(++state->created);
        QJsonObject session{{s("id"), id},
                            {s("projectId"), request.capture(s("id"))},
                            {s("state"), s("idle")},
                            {s("permissionMode"), s("default")},
                            {s("lastSeq"), 0},
                            {s("eventCount"), 0},
                            {s("pendingPermissions"), 0},
                            {s("pinned"), false},
                            {s("isRemote"), false},
                            {s("createdAt"), ScriptedChat::startTs},
                            {s("updatedAt"), ScriptedChat::startTs}};
        // A title that is missing or no text leaves the key out of the chat altogether.
        if (body.value(s("title")).isString())
            session.insert(s("title"), body.value(s("title")));
        // This may move the stored chats, so no pointer from find() may be kept across it.
        state->sessions.append(session);
        return Response::json(session, 201);
    });
    // Uses find() and not `commandTarget`, since a remote chat may be read though it takes no
    // commands.
    console.route("GET", s("/api/sessions/{id}"), [state, c](const RecordedRequest& request) {
        const QString id = request.capture(s("id"));
        return state->find(id) ? Response::json(state->current(*c, id)) : Response::error(404, s("not_found"));
    });
    console.route("PATCH", s("/api/sessions/{id}"), [commandTarget](const RecordedRequest& request) {
        std::optional<Response> refusal;
        QJsonObject* session = commandTarget(request, refusal);
        if (!session)
            return *refusal;
        const QJsonObject body = request.json().toObject();
        // Just these three keys can be changed, and a value that is no text is skipped. Other keys
        // are ignored and the answer is still ok; values are not compared with the catalogue.
        for (const QString& key : {s("permissionMode"), s("model"), s("effort")})
            if (body.value(key).isString())
                session->insert(key, body.value(key));
        return ok();
    });
    console.route("GET", s("/api/sessions/{id}/events"), [state, c](const RecordedRequest& request) {
        const QString id = request.capture(s("id"));
        const QJsonObject* session = state->find(id);
        if (!session)
            return Response::error(404, s("not_found"));
        bool valid = false;
        // A `since` that is no whole number is refused and not read as 0, which would send the
        // whole log.
        const qint64 since = request.queryValue("since").toLongLong(&valid);
        if (!valid)
            return Response::error(400, s("bad_since"));
        QJsonArray events;
        qint64 last = 0;
        for (const QJsonObject& event : c->events(id)) {
            const qint64 seq = event.value(s("seq")).toInteger();
            last = std::max(last, seq);
            // The bound is exclusive: with the scripted log, since=7 gives events 8 to 21 and
            // since=21 gives none. "lastSeq" counts the skipped events too, so it is 21 in both
            // cases and a client can tell that it has caught up.
            if (seq > since)
                events.append(event);
        }
        return Response::json(QJsonObject{
            {s("lastSeq"), last}, {s("state"), session->value(s("state"))}, {s("events"), events}});
    });
    console.route("GET", s("/api/models"), [](const RecordedRequest&) { return Response::json(catalogue()); });
    console.route("GET", s("/api/usage"), [](const RecordedRequest&) { return Response::json(usage()); });
    // Accepts a registration without reading or keeping anything of it.
    console.route("POST", s("/api/devices/apns"), [](const RecordedRequest&) { return Response::empty(204); });

    console.route("POST", s("/api/sessions/{id}/prompt"), [commandTarget, state, c](const RecordedRequest& request) {
        std::optional<Response> refusal;
        if (!commandTarget(request, refusal))
            return *refusal;
        const QString id = request.capture(s("id"));
        const QJsonObject body = request.json().toObject();
        // The user's event goes into the log before the hook runs, so whatever the hook appends
        // comes after the prompt it reacts to.
        c->appendEvent(id, QJsonObject{{s("type"), s("user")},
                                       {s("payload"), QJsonObject{{s("text"), body.value(s("text"))}}},
                                       {s("ts"), nextTs(*c, *state, id)}});
        if (state->prompted)
            state->prompted(id, body.value(s("text")).toString());
        return ok();
    });
    console.route("POST", s("/api/sessions/{id}/permission"), [commandTarget, state, c](const RecordedRequest& request) {
        std::optional<Response> refusal;
        if (!commandTarget(request, refusal))
            return *refusal;
        const QString id = request.capture(s("id"));
        const QJsonObject body = request.json().toObject();
        const QString requestId = body.value(s("requestId")).toString();
        // A loaded history can hold a decision that did not come through this route, and
        // `closedRequests` does not know of it. In the full scripted log event 8 decides "perm-1",
        // so deciding it again gives 409; with a log that ends at event 7 it is still open.
        bool decided = false;
        for (const QJsonObject& event : c->events(id))
            decided = decided
                || (event.value(s("type")).toString() == s("permission_decision")
                    && event.value(s("payload")).toObject().value(s("requestId")).toString() == requestId);
        if (decided || !isOpenRequest(*c, *state, id, requestId, "permission_request"))
            return Response::error(409, s("request_not_pending"));
        // Closed before the event and the hook, so the request already counts as decided for code
        // that runs from either of them.
        state->closedRequests.insert(id + u'/' + requestId);
        c->appendEvent(id, QJsonObject{{s("type"), s("permission_decision")},
                                       {s("payload"), QJsonObject{{s("requestId"), requestId},
                                                                  {s("decision"), body.value(s("decision"))}}},
                                       {s("ts"), nextTs(*c, *state, id)}});
        if (state->decided)
            state->decided(id, requestId, body.value(s("decision")).toString());
        return ok();
    });
    console.route("POST", s("/api/sessions/{id}/answer"), [commandTarget, state, c](const RecordedRequest& request) {
        std::optional<Response> refusal;
        if (!commandTarget(request, refusal))
            return *refusal;
        const QString id = request.capture(s("id"));
        const QJsonObject body = request.json().toObject();
        const QString requestId = body.value(s("requestId")).toString();
        // Closing goes by `closedRequests` here. The scripted log passes "q-1" without an answer
        // event, so the question can be answered once even when the full log is loaded; a second
        // answer gets 409.
        if (!isOpenRequest(*c, *state, id, requestId, "question"))
            return Response::error(409, s("request_not_pending"));
        state->closedRequests.insert(id + u'/' + requestId);
        // The answer stays in the log: a reload of the history closes the question with it.
        c->appendEvent(id, QJsonObject{{s("type"), s("permission_decision")},
                                       {s("payload"), QJsonObject{{s("requestId"), requestId},
                                                                  {s("answer"), body.value(s("answer"))}}},
                                       {s("ts"), nextTs(*c, *state, id)}});
        if (state->answered)
            state->answered(id, requestId, body.value(s("answer")).toString());
        return ok();
    });
    // Files put into a chat: the raw bytes with their name in the query, or an image in Base64.
    console.route("POST", s("/api/sessions/{id}/files"), [commandTarget](const RecordedRequest& request) {
        std::optional<Response> refusal;
        QJsonObject* session = commandTarget(request, refusal);
        if (!session)
            return *refusal;
        const QString name = request.queryValue("name");
        if (!isPlainName(name))
            return Response::error(400, s("bad_name"));
        // The bytes are counted and not stored. The path is put together from the chat and the
        // name, such as "/srv/uploads/s-login/a.txt", and no file is written there.
        return Response::json(QJsonObject{{s("file"), s("/srv/uploads/") + session->value(s("id")).toString() + u'/' + name},
                                          {s("name"), name},
                                          {s("size"), qint64(request.body.size())}});
    });
    console.route("POST", s("/api/sessions/{id}/attach"), [commandTarget](const RecordedRequest& request) {
        std::optional<Response> refusal;
        QJsonObject* session = commandTarget(request, refusal);
        if (!session)
            return *refusal;
        const QJsonObject body = request.json().toObject();
        const QString name = body.value(s("name")).toString();
        const QJsonValue data = body.value(s("data"));
        // Decoding serves as a check and its result is dropped. The abort option is needed because
        // Qt by default skips characters that are not Base64, and broken data would then pass. The
        // order matters as well: the text is decoded after it is known to be a string.
        if (!isPlainName(name) || !data.isString()
            || QByteArray::fromBase64Encoding(data.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors)
                   .decodingStatus != QByteArray::Base64DecodingStatus::Ok)
            return Response::error(400, s("bad_request"));
        return Response::json(
            QJsonObject{{s("file"), s("/srv/uploads/") + session->value(s("id")).toString() + u'/' + name}});
    });
    // The two commands share one handler body. Neither logs an event; "compact" does no more than
    // check the chat and answer ok.
    for (const char* command : {"interrupt", "compact"}) {
        // Worked out here and captured as a bool, so the handler does not compare the command's
        // name on each request.
        const bool interrupt = QByteArray(command) == "interrupt";
        console.route("POST", s("/api/sessions/{id}/") + s(command), [commandTarget, state, interrupt](const RecordedRequest& request) {
            std::optional<Response> refusal;
            if (!commandTarget(request, refusal))
                return *refusal;
            if (interrupt && state->interrupted)
                state->interrupted(request.capture(s("id")));
            return ok();
        });
    }
    installTabSets(console);
}

} // namespace zuvex::console
