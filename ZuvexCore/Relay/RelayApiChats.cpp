// The read calls of projects, chats, event pages, the model catalogue and usage, and chat creation.

#include "ZuvexCore/Relay/RelayAPI.h"

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

struct ProjectsResponse
{
    QList<RelayProject> projects;
};
BOOST_DESCRIBE_STRUCT(ProjectsResponse, (), (projects))

struct SessionsResponse
{
    QList<RelaySession> sessions;
};
BOOST_DESCRIBE_STRUCT(SessionsResponse, (), (sessions))

} // namespace

QCoro::Task<QList<RelayProject>> RelayAPI::projects()
{
    const ProjectsResponse reply = co_await fetch<ProjectsResponse>(u"/api/projects"_s);
    co_return reply.projects;
}

QCoro::Task<QList<RelaySession>> RelayAPI::sessions(QString projectId)
{
    const SessionsResponse reply = co_await fetch<SessionsResponse>(projectPath(projectId, u"/sessions"_s));
    co_return reply.sessions;
}

QCoro::Task<RelaySession> RelayAPI::session(QString id)
{
    co_return co_await fetch<RelaySession>(sessionPath(id));
}

QCoro::Task<RelaySession> RelayAPI::createSession(QString projectId, std::optional<QString> title)
{
    JSONValue::Object members;
    if (title)
        members.insert(u"title"_s, JSONValue(*title));
    QByteArray body = jsonBody(members);
    co_return co_await fetch<RelaySession>(projectPath(projectId, u"/sessions"_s), "POST"_ba, {}, std::move(body));
}

QCoro::Task<RelayAPI::EventPage> RelayAPI::events(QString sessionId, qint64 since)
{
    // Built before the co_await: g++ 12 loses an initializer list's array across it.
    QList<QueryItem> query;
    query.append(QueryItem{u"since"_s, QString::number(since)});
    co_return co_await fetch<EventPage>(sessionPath(sessionId, u"/events"_s), "GET"_ba, std::move(query));
}

QCoro::Task<ModelCatalogue> RelayAPI::catalogue()
{
    co_return co_await fetch<ModelCatalogue>(u"/api/models"_s);
}

QCoro::Task<UsageSnapshot> RelayAPI::usage(bool fresh)
{
    QList<QueryItem> query;
    if (fresh)
        query.append(QueryItem{u"fresh"_s, u"1"_s});
    co_return co_await fetch<UsageSnapshot>(u"/api/usage"_s, "GET"_ba, std::move(query));
}

QCoro::Task<void> RelayAPI::registerForPush(QString apnsToken)
{
    const TextBody body{{u"apnsToken"_s, apnsToken}};
    co_await sendJSON(u"/api/devices/apns"_s, "POST"_ba, body);
}

} // namespace zuvex
