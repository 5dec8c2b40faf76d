/*
 * Keeps projects with their folders, chats, tasks, documents and memory, and serves them over
 * routes that read and change them. install() creates the board and registers the routes;
 * loadDemo() adds the fixture's projects, and replaceTexts() rewrites the readable texts of what
 * is loaded by then. Requests for one project go through withProject, which finds it before the
 * handler runs. Most entries stay JSON objects, so an edit copies one out of its array, changes it
 * and puts it back. A chat turns into a session in openSession(), which uses the chats object when
 * one is set.
 */
#include "tools/console/ProjectBoard.h"

#include "tools/console/DemoFixture.h"
#include "tools/console/RecordedRequest.h"
#include "tools/console/Response.h"
#include "tools/console/ScriptedChat.h"
#include "tools/console/TestConsole.h"

#include <QDateTime>
#include <QHash>
#include <QStringList>

#include <algorithm>
#include <limits>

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

Response notFound()
{
    return Response::error(404, s("not_found"));
}

// Returns the position of the first match, or -1. Callers use the position to replace or remove
// the element, because a QJsonArray hands out values rather than references. Documents are looked
// up by "rel" instead of "id".
qsizetype indexById(const QJsonArray& array, const QString& id, const char* key = "id")
{
    for (qsizetype i = 0; i < array.size(); ++i)
        if (array.at(i).toObject().value(s(key)).toString() == id)
            return i;
    return -1;
}

// A chat without a folder string counts as one of "agents", so ordering that folder moves such
// chats too.
QString folderOf(const QJsonObject& chat)
{
    const QJsonValue folder = chat.value(s("folder"));
    return folder.isString() ? folder.toString() : s("agents");
}

// A document path the console accepts: relative, without a step out of the project.
bool isInside(const QString& rel)
{
    if (rel.isEmpty() || rel.startsWith(u'/'))
        return false;
    // An empty part comes from "a//b" or a trailing slash. Refusing it keeps a text from being
    // stored under two spellings of one path.
    for (const QString& part : rel.split(u'/'))
        if (part == s("..") || part.isEmpty())
            return false;
    return true;
}

} // namespace

// The ids are what chats refer to and what the routes compare; the names are for display. The
// "builtin" flag is what makes the rename route answer 409.
QJsonArray ProjectBoard::builtinFolders()
{
    QJsonArray out;
    const std::pair<const char*, const char*> list[] = {{"tasks", "Задачи в работе"},
                                                        {"agents", "Рабочие агенты"},
                                                        {"reports", "Отчёты"},
                                                        {"service", "Служебные чаты"},
                                                        {"archive", "Архив"}};
    for (const auto& [id, name] : list)
        out.append(QJsonObject{{s("id"), s(id)}, {s("name"), s(name)}, {s("builtin"), true}});
    return out;
}

QJsonObject ProjectBoard::projectJson(const QString& id, const QString& name, bool archived)
{
    // The id also forms the path, so a project with the id "shop" gets "/srv/shop". The counts
    // start at zero, and loadDemo() sets its own for the fixture's projects.
    return QJsonObject{{s("id"), id},
                       {s("name"), name},
                       {s("path"), s("/srv/") + id},
                       {s("isGit"), false},
                       {s("pinned"), false},
                       {s("archived"), archived},
                       {s("isDirty"), false},
                       {s("isRemote"), false},
                       {s("updatedAt"), ScriptedChat::startTs},
                       {s("sessionCount"), 0},
                       {s("activeSessionCount"), 0}};
}

// The pointer leads into the projects list, so it must not be kept across an append or a sort.
// Null means that no project has this id.
ProjectBoard::Project* ProjectBoard::find(const QString& id)
{
    for (Project& p : projects)
        if (p.project.value(s("id")).toString() == id)
            return &p;
    return nullptr;
}

QJsonArray ProjectBoard::projectList() const
{
    QJsonArray out;
    for (const Project& p : projects)
        out.append(p.project);
    return out;
}

// Builds a session from a chat's list entry, filling in defaults for what the entry lacks: state
// "idle", and the scripted start time when there is no numeric "updatedAt".
QJsonObject ProjectBoard::sessionOf(const QString& projectId, const QJsonObject& chat) const
{
    QJsonObject session{{s("id"), chat.value(s("id"))},
                        {s("projectId"), projectId},
                        {s("state"), chat.value(s("state")).isString() ? chat.value(s("state")) : s("idle")},
                        {s("permissionMode"), s("default")},
                        {s("lastSeq"), 0},
                        {s("eventCount"), 0},
                        {s("pendingPermissions"), 0},
                        {s("pinned"), false},
                        {s("isRemote"), false},
                        {s("createdAt"), ScriptedChat::startTs},
                        {s("updatedAt"), chat.value(s("updatedAt")).toDouble(ScriptedChat::startTs)}};
    if (chat.value(s("title")).isString())
        session.insert(s("title"), chat.value(s("title")));
    // Only strings are copied, so a chat without "permissionMode" keeps the "default" set above,
    // and one without a model yields a session without that key.
    for (const char* key : {"model", "effort", "permissionMode"})
        if (chat.value(s(key)).isString())
            session.insert(s(key), chat.value(s(key)));
    return session;
}

// Without a chats object or a console the answer is the bare session built from the entry.
// Otherwise the chats object holds one session per chat id: the first opening appends it, and
// later ones find it again and update nothing but its title, so the rest of its state survives
// reopening.
QJsonObject ProjectBoard::openSession(const QString& projectId, const QJsonObject& chat)
{
    const QJsonObject session = sessionOf(projectId, chat);
    if (!chats || !m_console)
        return session;
    const QString id = chat.value(s("id")).toString();
    if (QJsonObject* held = chats->find(id)) {
        // A rename on the board shows in the chat's own answer.
        if (chat.value(s("title")).isString())
            held->insert(s("title"), chat.value(s("title")));
    } else {
        chats->sessions.append(session);
    }
    // The answer comes from the chats object rather than from the session built above, since a
    // session held from before may have moved on.
    return chats->current(*m_console, id);
}

std::shared_ptr<ProjectBoard> ProjectBoard::install(TestConsole& console)
{
    auto board = std::make_shared<ProjectBoard>();
    // Lambdas that take this plain pointer own nothing. They rely on the shared pointer that
    // withProject copies into its own routes on the same console.
    ProjectBoard* b = board.get();
    // The console is kept as a plain pointer and used again in openSession(), so it must outlive
    // the requests served here.
    b->m_console = &console;
    auto list = [b] { return Response::json(QJsonObject{{s("projects"), b->projectList()}}); };
    // Each route holds the board, so it lives as long as the console's routes.
    auto withProject = [board](std::function<Response(Project&, const RecordedRequest&)> handler) {
        // Looks the project up anew for each request and answers 404 when it is missing, so
        // handlers get a valid reference. The reference holds while they run because none of them
        // adds, removes or sorts projects.
        return [board, handler](const RecordedRequest& r) {
            Project* p = board->find(r.capture(s("id")));
            return p ? handler(*p, r) : notFound();
        };
    };

    console.route("GET", s("/api/projects"), [list](const RecordedRequest&) { return list(); });
    console.route("POST", s("/api/projects"), [b](const RecordedRequest& r) {
        const QJsonValue name = r.json().toObject().value(s("name"));
        if (!name.isString() || name.toString().trimmed().isEmpty())
            return badRequest();
        // The name becomes the id, and the clash is tested against ids. A project created as "a"
        // and renamed to "b" still occupies "a", because renaming changes the name alone.
        if (b->find(name.toString()))
            return Response::error(409, s("project_exists"));
        Project p;
        p.project = projectJson(name.toString(), name.toString());
        p.folders = builtinFolders();
        b->projects.append(p);
        // One counter serves new projects, chats, tasks, reviews and saved documents, so the
        // numbers in ids have gaps but do not repeat.
        ++b->created;
        return Response::json(QJsonObject{{s("project"), p.project}}, 201);
    });
    console.route("PATCH", s("/api/projects/{id}/rename"), withProject([list](Project& p, const RecordedRequest& r) {
        const QJsonValue name = r.json().toObject().value(s("name"));
        if (!name.isString() || name.toString().trimmed().isEmpty())
            return badRequest();
        p.project.insert(s("name"), name);
        return list();
    }));
    console.route("PATCH", s("/api/projects/{id}/archive"), withProject([list](Project& p, const RecordedRequest& r) {
        const QJsonValue archived = r.json().toObject().value(s("archived"));
        if (!archived.isBool())
            return badRequest();
        p.project.insert(s("archived"), archived);
        return list();
    }));
    console.route("PUT", s("/api/projects/order"), [b, list](const RecordedRequest& r) {
        const QJsonValue order = r.json().toObject().value(s("order"));
        if (!order.isArray())
            return badRequest();
        // Maps each id to its place in the request. An id given twice keeps the later place, and
        // an unknown id has no effect. The whole order is checked before the sort, so a bad
        // element leaves the projects as they were.
        QHash<QString, qsizetype> rank;
        const QJsonArray ids = order.toArray();
        for (qsizetype i = 0; i < ids.size(); ++i) {
            if (!ids.at(i).isString())
                return badRequest();
            rank.insert(ids.at(i).toString(), i);
        }
        // Projects left out of the order share the highest rank and go last, and the stable sort
        // keeps them in their present order. With projects a, b, c, d and the order [c, a] the
        // result is c, a, b, d.
        const qsizetype unlisted = std::numeric_limits<qsizetype>::max();
        std::stable_sort(b->projects.begin(), b->projects.end(), [&](const Project& x, const Project& y) {
            return rank.value(x.project.value(s("id")).toString(), unlisted)
                 < rank.value(y.project.value(s("id")).toString(), unlisted);
        });
        return list();
    });

    // New chats join the project's list, and every chat of the board opens as a session; the
    // scripted chats keep their own answers.
    console.route("POST", s("/api/projects/{id}/sessions"), withProject([b](Project& p, const RecordedRequest& r) {
        const QJsonValue title = r.json().toObject().value(s("title"));
        // The counter goes up before it is used: with created at 1, the chat becomes "s-new-2".
        QJsonObject chat{{s("id"), s("s-new-") + QString::number(++b->created)}, {s("folder"), s("agents")},
                         {s("updatedAt"), ScriptedChat::startTs}};
        if (title.isString())
            chat.insert(s("title"), title);
        // A new chat runs on the console's default model and depth, and says so.
        const QJsonObject defaults = ScriptedChat::catalogue().value(s("defaults")).toObject();
        chat.insert(s("model"), defaults.value(s("model")));
        chat.insert(s("effort"), defaults.value(s("effort")));
        // New chats go to the front of the list. The entry has to be complete by now, since the
        // list stores a copy and openSession() builds the session from the same object.
        p.chats.prepend(chat);
        return Response::json(b->openSession(p.project.value(s("id")).toString(), chat), 201);
    }));
    console.route("GET", s("/api/sessions/{id}"), [b](const RecordedRequest& r) {
        const QString id = r.capture(s("id"));
        // Sessions already held answer first, as they carry the current state. Then come the
        // scripted ones, and last the chats on the board.
        if (b->chats && b->chats->find(id))
            return Response::json(b->chats->current(*b->m_console, id));
        for (const QJsonObject& session : ScriptedChat::sessions())
            if (session.value(s("id")).toString() == id)
                return Response::json(session);
        for (const Project& p : std::as_const(b->projects)) {
            const qsizetype i = indexById(p.chats, id);
            // Opening a chat here also registers its session when a chats object is set, so the
            // next request for the same id is answered by the first branch.
            if (i >= 0)
                return Response::json(b->openSession(p.project.value(s("id")).toString(), p.chats.at(i).toObject()));
        }
        return notFound();
    });
    console.route("GET", s("/api/projects/{id}/folders"), withProject([](Project& p, const RecordedRequest&) {
        return Response::json(QJsonObject{{s("folders"), p.folders}});
    }));
    console.route("GET", s("/api/projects/{id}/chats"), withProject([](Project& p, const RecordedRequest&) {
        return Response::json(QJsonObject{{s("chats"), p.chats}});
    }));
    console.route("GET", s("/api/projects/{id}/tasks"), withProject([](Project& p, const RecordedRequest&) {
        return Response::json(QJsonObject{{s("tasks"), p.tasks}});
    }));
    console.route("POST", s("/api/projects/{id}/chats/{chat}"), withProject([b](Project& p, const RecordedRequest& r) {
        const qsizetype i = indexById(p.chats, r.capture(s("chat")));
        if (i < 0)
            return notFound();
        return Response::json(b->openSession(p.project.value(s("id")).toString(), p.chats.at(i).toObject()));
    }));
    console.route("PATCH", s("/api/projects/{id}/chats/{chat}"), withProject([](Project& p, const RecordedRequest& r) {
        const qsizetype i = indexById(p.chats, r.capture(s("chat")));
        const QJsonValue title = r.json().toObject().value(s("title"));
        if (i < 0)
            return notFound();
        if (!title.isString())
            return badRequest();
        // The edit is made on a copy, so without the replace below it would be lost. A session
        // already held takes the new title when openSession() next runs for this chat.
        QJsonObject chat = p.chats.at(i).toObject();
        chat.insert(s("title"), title);
        p.chats.replace(i, chat);
        return ok();
    }));
    console.route("PATCH", s("/api/projects/{id}/chats/{chat}/folder"),
                  withProject([](Project& p, const RecordedRequest& r) {
                      const qsizetype i = indexById(p.chats, r.capture(s("chat")));
                      const QJsonValue folder = r.json().toObject().value(s("folder"));
                      if (i < 0)
                          return notFound();
                      // The "tasks" folder is refused as a target although it is in the list;
                      // otherwise the folder must be one the project has, built in or its own.
                      if (!folder.isString() || folder.toString() == s("tasks")
                          || indexById(p.folders, folder.toString()) < 0)
                          return badRequest();
                      QJsonObject chat = p.chats.at(i).toObject();
                      chat.insert(s("folder"), folder);
                      p.chats.replace(i, chat);
                      return ok();
                  }));
    console.route("DELETE", s("/api/projects/{id}/chats/{chat}"), withProject([](Project& p, const RecordedRequest& r) {
        const qsizetype i = indexById(p.chats, r.capture(s("chat")));
        if (i < 0)
            return notFound();
        // Only the board's entry goes; a session already held by the chats object is left alone.
        p.chats.removeAt(i);
        return ok();
    }));
    // A task made from a chat: it opens with what is left to do and names that chat.
    console.route("POST", s("/api/projects/{id}/tasks"), withProject([b](Project& p, const RecordedRequest& r) {
        const QJsonObject body = r.json().toObject();
        const QJsonValue title = body.value(s("title"));
        const QJsonValue remaining = body.value(s("remaining"));
        const QJsonValue chatId = body.value(s("chatId"));
        // The title must have visible text, while "remaining" and "chatId" must be strings but may
        // be empty. An empty "chatId" gives a task with no chats.
        if (!title.isString() || title.toString().trimmed().isEmpty() || !remaining.isString() || !chatId.isString())
            return badRequest();
        const QString id = s("t-new-") + QString::number(++b->created);
        const double now = double(QDateTime::currentMSecsSinceEpoch());
        p.tasks.prepend(QJsonObject{{s("id"), id},
                                    {s("title"), title},
                                    {s("status"), s("open")},
                                    {s("summary"), s("")},
                                    {s("remaining"), remaining},
                                    {s("chats"), chatId.toString().isEmpty() ? QJsonArray{} : QJsonArray{chatId}},
                                    {s("createdAt"), now},
                                    {s("updatedAt"), now},
                                    {s("file"), s("tasks/") + id + s(".md")}});
        return Response::json(QJsonObject{{s("ok"), true}, {s("id"), id}}, 201);
    }));
    console.route("PATCH", s("/api/projects/{id}/tasks/{task}"), withProject([](Project& p, const RecordedRequest& r) {
        const qsizetype i = indexById(p.tasks, r.capture(s("task")));
        // A missing or non-string status reads as an empty string and so fails the check below
        // with 400.
        const QString status = r.json().toObject().value(s("status")).toString();
        if (i < 0)
            return notFound();
        if (status != s("done") && status != s("open"))
            return badRequest();
        QJsonObject task = p.tasks.at(i).toObject();
        task.insert(s("status"), status);
        p.tasks.replace(i, task);
        return ok();
    }));
    console.route("PUT", s("/api/projects/{id}/folders/{folder}/order"),
                  withProject([](Project& p, const RecordedRequest& r) {
                      const QString folder = r.capture(s("folder"));
                      const QJsonValue order = r.json().toObject().value(s("chats"));
                      if (!order.isArray())
                          return badRequest();
                      // The folder's chats take its places in the list in the new order; chats
                      // the order leaves out follow them.
                      QList<qsizetype> places;
                      // The two lists run in parallel: the positions the folder's chats hold, and
                      // the chats themselves. Take chats A, R, B, C where R is in another folder,
                      // and the order [C, A]. The places are 0, 2, 3, the sorted chats are C, A,
                      // B, and the list becomes C, R, A, B.
                      QList<QJsonObject> inFolder;
                      for (qsizetype i = 0; i < p.chats.size(); ++i)
                          if (folderOf(p.chats.at(i).toObject()) == folder) {
                              places.append(i);
                              inFolder.append(p.chats.at(i).toObject());
                          }
                      QList<QJsonObject> sorted;
                      for (const QJsonValue& id : order.toArray())
                          for (qsizetype k = 0; k < inFolder.size(); ++k)
                              if (inFolder.at(k).value(s("id")).toString() == id.toString()) {
                                  // Taking the chat out means an id repeated in the order finds
                                  // nothing the second time. An id from another folder is never
                                  // found and is skipped.
                                  sorted.append(inFolder.takeAt(k));
                                  break;
                              }
                      sorted.append(inFolder);
                      // Both lists have the same length here, as each chat was either taken in
                      // order or appended with the rest. Positions of other folders' chats are not
                      // written to.
                      for (qsizetype k = 0; k < places.size(); ++k)
                          p.chats.replace(places.at(k), sorted.at(k));
                      return ok();
                  }));
    console.route("PATCH", s("/api/projects/{id}/folders/{folder}"), withProject([](Project& p, const RecordedRequest& r) {
        const qsizetype i = indexById(p.folders, r.capture(s("folder")));
        const QJsonValue name = r.json().toObject().value(s("name"));
        if (i < 0)
            return notFound();
        if (!name.isString() || name.toString().trimmed().isEmpty())
            return badRequest();
        QJsonObject folder = p.folders.at(i).toObject();
        // Checked after the name, so a blank name for a built-in folder answers 400 and a valid
        // one 409.
        if (folder.value(s("builtin")).toBool())
            return Response::error(409, s("builtin_folder"));
        folder.insert(s("name"), name);
        p.folders.replace(i, folder);
        return ok();
    }));

    console.route("GET", s("/api/projects/{id}/docs"), withProject([](Project& p, const RecordedRequest&) {
        return Response::json(QJsonObject{{s("docs"), p.docs}});
    }));
    console.route("GET", s("/api/projects/{id}/doc"), withProject([](Project& p, const RecordedRequest& r) {
        const QString rel = r.queryValue("path");
        if (!isInside(rel))
            return badRequest();
        // Looks in the stored texts alone, so a document that is listed but has no text there
        // answers 404.
        const auto text = p.texts.constFind(rel);
        if (text == p.texts.cend())
            return notFound();
        return Response::json(QJsonObject{{s("text"), *text}, {s("rel"), rel}, {s("file"), rel.section(u'/', -1)}});
    }));
    console.route("PUT", s("/api/projects/{id}/doc"), withProject([b](Project& p, const RecordedRequest& r) {
        const QJsonObject body = r.json().toObject();
        const QString rel = body.value(s("path")).toString();
        if (!isInside(rel) || !body.value(s("text")).isString())
            return badRequest();
        const QString text = body.value(s("text")).toString();
        p.texts.insert(rel, text);
        // Saved documents get made-up times one second apart: with created going from 4 to 5, the
        // time is the start plus 5000 ms. A later save is therefore newer than an earlier one,
        // whatever the clock says.
        const double now = ScriptedChat::startTs + 1000.0 * ++b->created;
        QJsonObject doc{{s("name"), rel.section(u'/', -1)}, {s("rel"), rel},
                        {s("size"), qint64(text.toUtf8().size())}, {s("updatedAt"), now}, {s("title"), s("")}};
        const qsizetype i = indexById(p.docs, rel, "rel");
        // The first save of a path adds a list entry, and a later one replaces it in place so the
        // order holds.
        if (i < 0) {
            p.docs.append(doc);
        } else {
            // The request carries no title, so the one already listed is carried over instead of
            // being blanked.
            doc.insert(s("title"), p.docs.at(i).toObject().value(s("title")));
            p.docs.replace(i, doc);
        }
        return ok();
    }));
    console.route("GET", s("/api/projects/{id}/memory"), withProject([](Project& p, const RecordedRequest&) {
        // "exists" tells a memory that was never set from one saved as an empty string: the second
        // still reports true and sends an empty "text".
        QJsonObject out{{s("file"), s("CLAUDE.md")}, {s("exists"), p.memory.has_value()}};
        if (p.memory)
            out.insert(s("text"), *p.memory);
        return Response::json(out);
    }));
    console.route("PUT", s("/api/projects/{id}/memory"), withProject([](Project& p, const RecordedRequest& r) {
        const QJsonValue text = r.json().toObject().value(s("text"));
        if (!text.isString())
            return badRequest();
        p.memory = text.toString();
        return ok();
    }));
    console.route("POST", s("/api/projects/{id}/memory/review"), withProject([b](Project& p, const RecordedRequest&) {
        // The chat has no "updatedAt". Its session falls back to the scripted start time, and in
        // the activity list it has no "mtime" and sorts as time 0, after the dated chats.
        const QJsonObject chat{{s("id"), s("s-review-") + QString::number(++b->created)},
                               {s("title"), s("Разбор инструкций проекта")},
                               {s("folder"), s("service")}};
        p.chats.prepend(chat);
        return Response::json(b->openSession(p.project.value(s("id")).toString(), chat));
    }));
    // The latest chats of every project, newest first, in the loose shape of the console's
    // activity: the project by name, the time in seconds.
    console.route("GET", s("/api/old/activity"), [b](const RecordedRequest&) {
        // Pairs each item with its time in milliseconds, which serves as the sort key and is not
        // sent. The item itself gets seconds, so 5000 becomes an "mtime" of 5.
        QList<std::pair<double, QJsonObject>> found;
        for (const Project& p : std::as_const(b->projects)) {
            for (const QJsonValue& v : p.chats) {
                const QJsonObject chat = v.toObject();
                QJsonObject item{{s("id"), chat.value(s("id"))}, {s("project"), p.project.value(s("name"))}};
                if (chat.value(s("title")).isString())
                    item.insert(s("title"), chat.value(s("title")));
                const QJsonValue at = chat.value(s("updatedAt"));
                if (at.isDouble())
                    item.insert(s("mtime"), at.toDouble() / 1000);
                found.append({at.toDouble(0), item});
            }
        }
        // Chats with equal times, the undated ones included, stay in the order of the projects and
        // their lists.
        std::stable_sort(found.begin(), found.end(), [](const auto& x, const auto& y) { return x.first > y.first; });
        QJsonArray items;
        for (const auto& [at, item] : std::as_const(found))
            items.append(item);
        return Response::json(QJsonObject{{s("items"), items}});
    });
    return board;
}

// Appends the fixture's projects to those already there, so a second call would list them twice.
// Ages in minutes become times, and the counts and sizes are computed from the loaded data rather
// than read.
void ProjectBoard::loadDemo()
{
    for (const QJsonValue& v : demo::fixture().value(s("projects")).toArray()) {
        const QJsonObject entry = v.toObject();
        Project p;
        p.project = entry.value(s("project")).toObject();
        // The built-in folders come first, and the fixture's own follow them.
        p.folders = builtinFolders();
        for (const QJsonValue& folder : entry.value(s("folders")).toArray())
            p.folders.append(folder);
        int active = 0;
        double latest = 0;
        for (const QJsonValue& c : entry.value(s("chats")).toArray()) {
            QJsonObject chat = c.toObject();
            // The age has to be read here, before the loop below removes it from the entry.
            const double at = demo::ago(chat.value(s("minutesAgo")));
            latest = std::max(latest, at);
            // What the console keeps of a chat besides its list entry stays out of the list.
            for (const char* key : {"events", "minutesAgo", "after"})
                chat.remove(s(key));
            chat.insert(s("updatedAt"), at);
            const QString state = chat.value(s("state")).toString();
            // The comparison adds 1 or 0, so both a running chat and one waiting for permission
            // count as active.
            active += state == s("running") || state == s("waiting_permission");
            p.chats.append(chat);
        }
        // The project is as recent as its newest chat, whatever time the fixture gave it.
        p.project.insert(s("updatedAt"), latest);
        p.project.insert(s("sessionCount"), int(p.chats.size()));
        p.project.insert(s("activeSessionCount"), active);
        for (const QJsonValue& t : entry.value(s("tasks")).toArray()) {
            QJsonObject task = t.toObject();
            // take() reads the age and removes it in one step, so the served task carries times
            // and no "minutesAgo".
            const double at = demo::ago(task.take(s("minutesAgo")));
            task.insert(s("createdAt"), at);
            task.insert(s("updatedAt"), at);
            p.tasks.append(task);
        }
        if (entry.value(s("memory")).isString())
            p.memory = entry.value(s("memory")).toString();
        const QJsonObject texts = entry.value(s("texts")).toObject();
        for (auto it = texts.begin(); it != texts.end(); ++it)
            p.texts.insert(it.key(), it.value().toString());
        // Documents come after the memory and the texts because their sizes are measured from
        // those.
        for (const QJsonValue& d : entry.value(s("docs")).toArray()) {
            QJsonObject doc = d.toObject();
            const QString rel = doc.value(s("rel")).toString();
            // CLAUDE.md is kept as the project's memory and not among the texts, so its size is
            // taken from there. A document without a text gets size 0.
            const QString text = rel == s("CLAUDE.md") ? p.memory.value_or(QString()) : p.texts.value(rel);
            doc.insert(s("updatedAt"), demo::ago(doc.take(s("minutesAgo"))));
            // The size counts UTF-8 bytes, not characters: a Cyrillic letter adds 2.
            doc.insert(s("size"), qint64(text.toUtf8().size()));
            p.docs.append(doc);
        }
        projects.append(p);
    }
}

// Passes the texts a person reads through the given function and leaves ids, states and times
// alone, so lookups go on working. It changes what is loaded at the moment of the call; projects
// added later keep their texts.
void ProjectBoard::replaceTexts(const std::function<QString(const QString&)>& with)
{
    // Only strings under these keys are replaced. "id", "folder" and "rel" are left out because
    // routes find entries by them, and "rel" must still match the keys of the texts.
    static const QStringList shown{s("name"),  s("title"),  s("preview"),   s("branch"), s("path"),
                                   s("summary"), s("remaining"), s("author"), s("note")};
    // A std::function, because the lambda calls itself by name while walking nested values. It
    // returns a rebuilt value, which the caller has to store.
    const std::function<QJsonValue(const QJsonValue&)> pass = [&](const QJsonValue& value) -> QJsonValue {
        if (value.isArray()) {
            QJsonArray out;
            for (const QJsonValue& item : value.toArray())
                out.append(pass(item));
            return out;
        }
        // A bare string inside an array ends here unchanged, as it has no key to judge it by. This
        // keeps the chat ids in a task's "chats" intact.
        if (!value.isObject())
            return value;
        QJsonObject out = value.toObject();
        for (auto it = out.begin(); it != out.end(); ++it) {
            const QJsonValue old = it.value();
            // A listed key counts at any depth, but only when its value is a string; an array or
            // object under the same key is walked instead.
            if (old.isString() && shown.contains(it.key()))
                it.value() = with(old.toString());
            else if (old.isArray() || old.isObject())
                it.value() = pass(old);
        }
        return out;
    };
    for (Project& p : projects) {
        p.project = pass(p.project).toObject();
        p.folders = pass(p.folders).toArray();
        p.chats = pass(p.chats).toArray();
        p.tasks = pass(p.tasks).toArray();
        p.docs = pass(p.docs).toArray();
        // Document texts are replaced whole, while their paths, the keys of the map, stay as they
        // are.
        for (QString& text : p.texts)
            text = with(text);
        // A project without a memory stays without one, so the memory route goes on reporting that
        // it does not exist.
        if (p.memory)
            p.memory = with(*p.memory);
    }
}

} // namespace zuvex::console
