// The calls of a project's saved chats, folders and tasks.
#include "ZuvexCore/Cabinet/ProjectChatsAPI.h"

#include "ZuvexCore/Cabinet/CabinetCall.h"
#include "ZuvexCore/Relay/RelayAPI.h"

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

// These wrappers stay private to this file: each call decodes into one and returns just its list,
// so callers never depend on the shape of the answer object.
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

struct ChatsResponse
{
    QList<ChatSummary> chats;
};
BOOST_DESCRIBE_STRUCT(ChatsResponse, (), (chats))

} // namespace

QCoro::Task<QList<ProjectTask>> ProjectChatsAPI::tasks(RelayAPI& api, QString projectId)
{
    // A QCoro task starts running when it is created, so the request is already under way here and
    // the next line only waits for its result.
    auto fetchCall = api.fetch<TasksResponse>(RelayAPI::projectPath(projectId, u"/tasks"_s));
    co_return (co_await fetchCall).tasks;
}

QCoro::Task<QList<ChatFolder>> ProjectChatsAPI::folders(RelayAPI& api, QString projectId)
{
    auto fetchCall = api.fetch<FoldersResponse>(RelayAPI::projectPath(projectId, u"/folders"_s));
    co_return (co_await fetchCall).folders;
}

QCoro::Task<QList<ChatSummary>> ProjectChatsAPI::chats(RelayAPI& api, QString projectId)
{
    auto fetchCall = api.fetch<ChatsResponse>(RelayAPI::projectPath(projectId, u"/chats"_s));
    co_return (co_await fetchCall).chats;
}

// The session is the whole answer, so it is decoded directly, without a wrapper struct. The path
// is shared with deleteChat and renameChat; what makes this call open the chat is the POST.
QCoro::Task<RelaySession> ProjectChatsAPI::openChat(RelayAPI& api, QString projectId, QString chatId)
{
    auto fetchCall =
        api.fetch<RelaySession>(RelayAPI::projectPath(projectId, u"/chats/"_s + RelayAPI::pathId(chatId)), "POST");
    co_return co_await fetchCall;
}

// Chat ids are sent in the order given, so the caller must sort the list before calling. Only the
// folder id is put in the path, through pathId, between "/folders/" and "/order".
QCoro::Task<void> ProjectChatsAPI::setChatOrder(RelayAPI& api, QString projectId, QString folder, QList<QString> chats)
{
    QByteArray body = RelayAPI::jsonBody({{u"chats"_s, cabinet::textArray(chats)}});
    auto commandCall =
        api.command(RelayAPI::projectPath(projectId, u"/folders/"_s + RelayAPI::pathId(folder) + u"/order"_s), "PUT",
                    std::move(body));
    co_await commandCall;
}

// The chat is addressed by its id in the path and the target folder by the body, so the caller
// need not know which folder the chat is in now.
QCoro::Task<void> ProjectChatsAPI::moveChat(RelayAPI& api, QString projectId, QString chatId, QString folder)
{
    QByteArray body = RelayAPI::jsonBody({{u"folder"_s, JSONValue(std::move(folder))}});
    auto commandCall =
        api.command(RelayAPI::projectPath(projectId, u"/chats/"_s + RelayAPI::pathId(chatId) + u"/folder"_s), "PATCH",
                    std::move(body));
    co_await commandCall;
}

// Sends no body; the two ids in the path are all that names the chat, so mixing up projectId and
// chatId would compile and address something else.
QCoro::Task<void> ProjectChatsAPI::deleteChat(RelayAPI& api, QString projectId, QString chatId)
{
    auto commandCall = api.command(RelayAPI::projectPath(projectId, u"/chats/"_s + RelayAPI::pathId(chatId)), "DELETE");
    co_await commandCall;
}

// Shares its path with deleteChat, so the method string must stay "PATCH" for this to remain a
// rename.
QCoro::Task<void> ProjectChatsAPI::renameChat(RelayAPI& api, QString projectId, QString chatId, QString title)
{
    QByteArray body = RelayAPI::jsonBody({{u"title"_s, JSONValue(std::move(title))}});
    auto commandCall = api.command(RelayAPI::projectPath(projectId, u"/chats/"_s + RelayAPI::pathId(chatId)), "PATCH",
                                   std::move(body));
    co_await commandCall;
}

// The folder is found by folderId, and name is only the new label in the body; both are QString,
// so swapping them would not be caught by the compiler.
QCoro::Task<void> ProjectChatsAPI::renameFolder(RelayAPI& api, QString projectId, QString folderId, QString name)
{
    QByteArray body = RelayAPI::jsonBody({{u"name"_s, JSONValue(std::move(name))}});
    auto commandCall = api.command(RelayAPI::projectPath(projectId, u"/folders/"_s + RelayAPI::pathId(folderId)),
                                   "PATCH", std::move(body));
    co_await commandCall;
}

// Title, remaining and chatId are always all present in the body, even when empty. The task yields
// no value, so the new entry becomes visible to the caller only through a later tasks() call.
QCoro::Task<void> ProjectChatsAPI::createTask(RelayAPI& api, QString projectId, QString title, QString remaining,
                                              QString chatId)
{
    QByteArray body = RelayAPI::jsonBody({{u"title"_s, JSONValue(std::move(title))},
                                          {u"remaining"_s, JSONValue(std::move(remaining))},
                                          {u"chatId"_s, JSONValue(std::move(chatId))}});
    auto commandCall = api.command(RelayAPI::projectPath(projectId, u"/tasks"_s), "POST", std::move(body));
    co_await commandCall;
}

QCoro::Task<void> ProjectChatsAPI::setTask(RelayAPI& api, QString projectId, QString taskId, bool done)
{
    // Translates the flag to the status word: done = true gives "done", done = false gives "open",
    // so one call serves both closing and reopening a task.
    QByteArray body = RelayAPI::jsonBody({{u"status"_s, JSONValue(done ? u"done"_s : u"open"_s)}});
    auto commandCall = api.command(RelayAPI::projectPath(projectId, u"/tasks/"_s + RelayAPI::pathId(taskId)), "PATCH",
                                   std::move(body));
    co_await commandCall;
}

} // namespace zuvex
