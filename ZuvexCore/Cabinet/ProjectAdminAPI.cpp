// The calls that administer projects.
#include "ZuvexCore/Cabinet/ProjectAdminAPI.h"

#include "ZuvexCore/Cabinet/CabinetCall.h"
#include "ZuvexCore/Relay/RelayAPI.h"

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

// The console's whole list of projects, as every administration call answers.
struct ProjectsResponse
{
    QList<RelayProject> projects;
};
BOOST_DESCRIBE_STRUCT(ProjectsResponse, (), (projects))

QCoro::Task<QList<RelayProject>> projectList(RelayAPI& api, QString path, QByteArray method, QByteArray body)
{
    QCoro::Task<ProjectsResponse> call =
        api.fetch<ProjectsResponse>(std::move(path), std::move(method), {}, std::move(body));
    const ProjectsResponse reply = co_await call;
    co_return reply.projects;
}

} // namespace

QCoro::Task<QList<RelayProject>> ProjectAdminAPI::createProject(RelayAPI& api, QString name,
                                                                std::optional<QString> note)
{
    JSONValue::Object members{{u"name"_s, JSONValue(std::move(name))}};
    if (note && !note->isEmpty())
        members.insert(u"note"_s, JSONValue(*note));
    QByteArray body = RelayAPI::jsonBody(members);
    // The project exists once the console says 2xx, whatever it answers beside: reading the
    // answer as JSON would report a created project as a failure and invite creating it twice.
    auto commandCall = api.command(u"/api/projects"_s, "POST", std::move(body));
    co_await commandCall;
    auto projectsCall = api.projects();
    co_return co_await projectsCall;
}

QCoro::Task<QList<RelayProject>> ProjectAdminAPI::setProjectArchived(RelayAPI& api, QString id, bool archived)
{
    QByteArray body = RelayAPI::jsonBody({{u"archived"_s, JSONValue(archived)}});
    auto projectListCall = projectList(api, RelayAPI::projectPath(id, u"/archive"_s), "PATCH", std::move(body));
    co_return co_await projectListCall;
}

QCoro::Task<QList<RelayProject>> ProjectAdminAPI::setProjectOrder(RelayAPI& api, QList<QString> ids)
{
    QByteArray body = RelayAPI::jsonBody({{u"order"_s, cabinet::textArray(ids)}});
    auto projectListCall = projectList(api, u"/api/projects/order"_s, "PUT", std::move(body));
    co_return co_await projectListCall;
}

QCoro::Task<QList<RelayProject>> ProjectAdminAPI::renameProject(RelayAPI& api, QString id, QString to)
{
    QByteArray body = RelayAPI::jsonBody({{u"name"_s, JSONValue(std::move(to))}});
    auto projectListCall = projectList(api, RelayAPI::projectPath(id, u"/rename"_s), "PATCH", std::move(body));
    co_return co_await projectListCall;
}

} // namespace zuvex
