// The cabinet calls of a project's documents, memory, tasks, folders and chats.
#include "ZuvexCore/Relay/RelayAPI.h"

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

// Each of these local structs mirrors one answer object: the member name is the JSON key, and the
// calls below hand out only the member, never the wrapper.
struct DocsResponse
{
    QList<ProjectDoc> docs;
};
BOOST_DESCRIBE_STRUCT(DocsResponse, (), (docs))

// "rel" and "file" come along in the answer but no caller uses them.
struct DocResponse
{
    // Optional so that an answer without text can still be told apart while decoding; doc() then
    // turns the absence into an empty string.
    std::optional<QString> text;
};
BOOST_DESCRIBE_STRUCT(DocResponse, (), (text))

struct MemoryResponse
{
    std::optional<QString> text;
};
BOOST_DESCRIBE_STRUCT(MemoryResponse, (), (text))

struct TasksResponse
{
    QList<ProjectTask> tasks;
};
BOOST_DESCRIBE_STRUCT(TasksResponse, (), (tasks))

struct FoldersResponse
{
    QList<ChatFolder> folders;
};
BOOST_DESCRIBE_STRUCT(FoldersResponse, (), (folders))

} // namespace

QCoro::Task<QList<ProjectDoc>> RelayAPI::docs(QString projectId)
{
    co_return (co_await fetch<DocsResponse>(projectPath(projectId, u"/docs"_s))).docs;
}

QCoro::Task<QString> RelayAPI::doc(QString projectId, QString rel)
{
    // A rel such as "notes/a.md" can contain slashes, so it goes out as the query item "path" and
    // does not become part of the route.
    QList<QueryItem> query{{u"path"_s, std::move(rel)}};
    const auto answer = co_await fetch<DocResponse>(projectPath(projectId, u"/doc"_s), "GET", std::move(query));
    // The caller cannot tell a document without text in the answer from one that is really empty.
    co_return answer.text.value_or(QString());
}

QCoro::Task<void> RelayAPI::saveDoc(QString projectId, QString rel, QString text)
{
    // Here the document is named inside the body, under the same key "path" that doc() uses in its
    // query. Both strings are moved from and are spent after this line.
    QByteArray body = jsonBody({{u"path"_s, JSONValue(std::move(rel))}, {u"text"_s, JSONValue(std::move(text))}});
    co_await command(projectPath(projectId, u"/doc"_s), "PUT", std::move(body));
}

QCoro::Task<QString> RelayAPI::memory(QString projectId)
{
    const auto answer = co_await fetch<MemoryResponse>(projectPath(projectId, u"/memory"_s));
    co_return answer.text.value_or(QString());
}

QCoro::Task<void> RelayAPI::saveMemory(QString projectId, QString text)
{
    QByteArray body = jsonBody({{u"text"_s, JSONValue(std::move(text))}});
    co_await command(projectPath(projectId, u"/memory"_s), "PUT", std::move(body));
}

QCoro::Task<QList<ProjectTask>> RelayAPI::tasks(QString projectId)
{
    co_return (co_await fetch<TasksResponse>(projectPath(projectId, u"/tasks"_s))).tasks;
}

QCoro::Task<QList<ChatFolder>> RelayAPI::folders(QString projectId)
{
    co_return (co_await fetch<FoldersResponse>(projectPath(projectId, u"/folders"_s))).folders;
}

// The order of the list is the message: passing c2, c1 sends {"chats": ["c2", "c1"]}. The folder
// goes through pathId because it forms a segment of the path, while the chat ids travel in the
// body.
QCoro::Task<void> RelayAPI::setChatOrder(QString projectId, QString folder, QList<QString> chats)
{
    QByteArray body = jsonBody({{u"chats"_s, textArray(chats)}});
    co_await command(projectPath(projectId, u"/folders/"_s + pathId(folder) + u"/order"_s), "PUT", std::move(body));
}

// Only the target folder is sent, not the one the chat leaves. Moving chat c1 to folder f1 is a
// PATCH on the chat's "/folder" path with {"folder": "f1"}.
QCoro::Task<void> RelayAPI::moveChat(QString projectId, QString chatId, QString folder)
{
    QByteArray body = jsonBody({{u"folder"_s, JSONValue(std::move(folder))}});
    co_await command(projectPath(projectId, u"/chats/"_s + pathId(chatId) + u"/folder"_s), "PATCH", std::move(body));
}

// The path is the same one renameChat uses; the method alone separates removing a chat from
// retitling it.
QCoro::Task<void> RelayAPI::deleteChat(QString projectId, QString chatId)
{
    co_await command(projectPath(projectId, u"/chats/"_s + pathId(chatId)), "DELETE");
}

QCoro::Task<void> RelayAPI::renameChat(QString projectId, QString chatId, QString title)
{
    QByteArray body = jsonBody({{u"title"_s, JSONValue(std::move(title))}});
    co_await command(projectPath(projectId, u"/chats/"_s + pathId(chatId)), "PATCH", std::move(body));
}

QCoro::Task<void> RelayAPI::renameFolder(QString projectId, QString folderId, QString name)
{
    QByteArray body = jsonBody({{u"name"_s, JSONValue(std::move(name))}});
    co_await command(projectPath(projectId, u"/folders/"_s + pathId(folderId)), "PATCH", std::move(body));
}

// All three strings are sent as they come, so an empty remaining or chatId still appears in the
// body as an empty string. No id of the new task is returned; a caller that needs the task must
// read tasks() again.
QCoro::Task<void> RelayAPI::createTask(QString projectId, QString title, QString remaining, QString chatId)
{
    QByteArray body = jsonBody({{u"title"_s, JSONValue(std::move(title))},
                               {u"remaining"_s, JSONValue(std::move(remaining))},
                               {u"chatId"_s, JSONValue(std::move(chatId))}});
    co_await command(projectPath(projectId, u"/tasks"_s), "POST", std::move(body));
}

QCoro::Task<void> RelayAPI::setTask(QString projectId, QString taskId, bool done)
{
    // The flag becomes a word on the wire: true sends {"status": "done"}, false sends {"status":
    // "open"}.
    QByteArray body = jsonBody({{u"status"_s, JSONValue(done ? u"done"_s : u"open"_s)}});
    co_await command(projectPath(projectId, u"/tasks/"_s + pathId(taskId)), "PATCH", std::move(body));
}

} // namespace zuvex
