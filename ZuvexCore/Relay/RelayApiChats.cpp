// The read calls of projects, chats, event pages, the model catalogue and usage, and chat creation.

#include "ZuvexCore/Relay/RelayAPI.h"
#include "ZuvexCore/Support/Apart.h"

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

// The reply is an object that wraps its list under "projects". This type exists so that fetch can
// decode the wrapper, and projects() then hands on only the list.
struct ProjectsResponse
{
    QList<RelayProject> projects;
};
// The member name given here is also the JSON member name, so renaming the field changes what is
// read from the reply.
BOOST_DESCRIBE_STRUCT(ProjectsResponse, (), (projects))

struct SessionsResponse
{
    QList<RelaySession> sessions;
};
BOOST_DESCRIBE_STRUCT(SessionsResponse, (), (sessions))

} // namespace

QCoro::Task<QList<RelayProject>> RelayAPI::projects()
{
    auto fetchCall = fetch<ProjectsResponse>(u"/api/projects"_s);
    const ProjectsResponse reply = co_await fetchCall;
    co_return reply.projects;
}

// The id is taken by value because a coroutine keeps its own copy of such a parameter across the
// co_await, where a reference could outlive its target.
QCoro::Task<QList<RelaySession>> RelayAPI::sessions(QString projectId)
{
    auto fetchCall = fetch<SessionsResponse>(projectPath(projectId, u"/sessions"_s));
    const SessionsResponse reply = co_await fetchCall;
    co_return reply.sessions;
}

QCoro::Task<RelaySession> RelayAPI::session(QString id)
{
    auto fetchCall = fetch<RelaySession>(sessionPath(id));
    co_return co_await fetchCall;
}

QCoro::Task<RelaySession> RelayAPI::createSession(QString projectId, std::optional<QString> title)
{
    // Without a title the object stays empty and "title" is absent. A title that is set but empty
    // is still sent, as "".
    JSONValue::Object members;
    if (title)
        members.insert(u"title"_s, JSONValue(*title));
    QByteArray body = jsonBody(members);
    auto fetchCall = fetch<RelaySession>(projectPath(projectId, u"/sessions"_s), "POST"_ba, {}, std::move(body));
    co_return co_await fetchCall;
}

QCoro::Task<RelayAPI::EventPage> RelayAPI::events(QString sessionId, qint64 since)
{
    // Built before the co_await: g++ 12 loses an initializer list's array across it.
    QList<QueryItem> query;
    query.append(QueryItem{u"since"_s, QString::number(since)});
    // This goes through request instead of fetch because decodeEventPage picks its own way of
    // decoding. The status is therefore checked here, before the body is read as a page.
    auto requestCall = request(sessionPath(sessionId, u"/events"_s), "GET"_ba, std::move(query));
    const Reply reply = co_await requestCall;
    checkStatus(reply);
    co_return decodeEventPage(reply.body);
}

RelayAPI::EventPage RelayAPI::decodeEventPage(const QByteArray& body)
{
    // A small page costs a thread more than the few holes it could leave.
    constexpr qsizetype largePage = 64 * 1024;
    // The limit is 65536 bytes: a body of 65535 is decoded right here, one of 65536 goes through
    // runApart.
    if (body.size() < largePage)
        return decodeBody<EventPage>(body);
    // The lambda holds only a reference to body, so the decode has to be over before this function
    // returns.
    return runApart([&body] { return decodeBody<EventPage>(body); });
}

QCoro::Task<ModelCatalogue> RelayAPI::catalogue()
{
    auto fetchCall = fetch<ModelCatalogue>(u"/api/models"_s);
    co_return co_await fetchCall;
}

QCoro::Task<UsageSnapshot> RelayAPI::usage(bool fresh)
{
    QList<QueryItem> query;
    // A plain read sends no "fresh" item at all, not "fresh=0".
    if (fresh)
        query.append(QueryItem{u"fresh"_s, u"1"_s});
    auto fetchCall = fetch<UsageSnapshot>(u"/api/usage"_s, "GET"_ba, std::move(query));
    co_return co_await fetchCall;
}

QCoro::Task<void> RelayAPI::registerForPush(QString apnsToken)
{
    const TextBody body{{u"apnsToken"_s, apnsToken}};
    auto sendJSONCall = sendJSON(u"/api/devices/apns"_s, "POST"_ba, body);
    co_await sendJSONCall;
}

} // namespace zuvex
