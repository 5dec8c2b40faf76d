// The calls of signed-in devices, the password and the GitHub link.
#include "ZuvexCore/Cabinet/AccessAPI.h"

#include "ZuvexCore/Relay/RelayAPI.h"

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

// Only the shape the answer is decoded into; callers get the bare list. The unnamed namespace
// keeps it apart from the type of the same name in AccessCalls.cpp.
struct DevicesResponse
{
    QList<PairedDevice> devices;
};
BOOST_DESCRIBE_STRUCT(DevicesResponse, (), (devices))

} // namespace

// `api` is held by reference, so it must stay alive until the returned task finishes.
QCoro::Task<QList<PairedDevice>> AccessAPI::devices(RelayAPI& api)
{
    auto fetchCall = api.fetch<DevicesResponse>(u"/api/devices"_s);
    co_return (co_await fetchCall).devices;
}

// The id passes through `pathId` before it joins the path.
QCoro::Task<void> AccessAPI::forgetDevice(RelayAPI& api, QString id)
{
    auto commandCall = api.command(u"/api/devices/"_s + RelayAPI::pathId(id), "DELETE");
    co_await commandCall;
}

QCoro::Task<void> AccessAPI::changePassword(RelayAPI& api, QString current, QString next)
{
    // Both strings are moved into the body and must not be read after this line.
    QByteArray body =
        RelayAPI::jsonBody({{u"current"_s, JSONValue(std::move(current))}, {u"next"_s, JSONValue(std::move(next))}});
    auto commandCall = api.command(u"/api/password"_s, "POST", std::move(body));
    co_await commandCall;
}

QCoro::Task<GithubLink> AccessAPI::github(RelayAPI& api)
{
    auto fetchCall = api.fetch<GithubLink>(u"/api/github"_s);
    co_return co_await fetchCall;
}

QCoro::Task<void> AccessAPI::saveGithubToken(RelayAPI& api, QString token)
{
    QByteArray body = RelayAPI::jsonBody({{u"token"_s, JSONValue(std::move(token))}});
    // Reading, saving and forgetting the link share one path; the HTTP method alone tells them
    // apart, so a wrong verb here would be another action.
    auto commandCall = api.command(u"/api/github"_s, "POST", std::move(body));
    co_await commandCall;
}

QCoro::Task<void> AccessAPI::forgetGithub(RelayAPI& api)
{
    auto commandCall = api.command(u"/api/github"_s, "DELETE");
    co_await commandCall;
}

} // namespace zuvex
