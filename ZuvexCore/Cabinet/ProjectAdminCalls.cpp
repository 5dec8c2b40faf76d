// The cabinet calls that review the memory, open saved chats and administer projects.
#include "ZuvexCore/Relay/RelayAPI.h"

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

struct ChatsResponse
{
    QList<ChatSummary> chats;
};
BOOST_DESCRIBE_STRUCT(ChatsResponse, (), (chats))

} // namespace

QCoro::Task<RelaySession> RelayAPI::reviewMemory(QString projectId)
{
    co_return co_await fetch<RelaySession>(projectPath(projectId, u"/memory/review"_s), "POST");
}

QCoro::Task<QList<ChatSummary>> RelayAPI::chats(QString projectId)
{
    co_return (co_await fetch<ChatsResponse>(projectPath(projectId, u"/chats"_s))).chats;
}

QCoro::Task<RelaySession> RelayAPI::openChat(QString projectId, QString chatId)
{
    co_return co_await fetch<RelaySession>(projectPath(projectId, u"/chats/"_s + pathId(chatId)), "POST");
}

QCoro::Task<QList<RelayProject>> RelayAPI::createProject(QString name, std::optional<QString> note)
{
    JSONValue::Object members{{u"name"_s, JSONValue(std::move(name))}};
    if (note && !note->isEmpty())
        members.insert(u"note"_s, JSONValue(*note));
    QByteArray body = jsonBody(members);
    // The project exists once the console says 2xx, whatever it answers beside: reading the
    // answer as JSON would report a created project as a failure and invite creating it twice.
    co_await command(u"/api/projects"_s, "POST", std::move(body));
    co_return co_await projects();
}

QCoro::Task<QList<RelayProject>> RelayAPI::setProjectArchived(QString id, bool archived)
{
    QByteArray body = jsonBody({{u"archived"_s, JSONValue(archived)}});
    co_return co_await projectList(projectPath(id, u"/archive"_s), "PATCH", std::move(body));
}

QCoro::Task<QList<RelayProject>> RelayAPI::setProjectOrder(QList<QString> ids)
{
    QByteArray body = jsonBody({{u"order"_s, textArray(ids)}});
    co_return co_await projectList(u"/api/projects/order"_s, "PUT", std::move(body));
}

QCoro::Task<QList<RelayProject>> RelayAPI::renameProject(QString id, QString to)
{
    QByteArray body = jsonBody({{u"name"_s, JSONValue(std::move(to))}});
    co_return co_await projectList(projectPath(id, u"/rename"_s), "PATCH", std::move(body));
}

} // namespace zuvex
