// The cabinet calls of signed-in devices, the password and the GitHub link.
#include "ZuvexCore/Relay/RelayAPI.h"

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

struct DevicesResponse
{
    QList<PairedDevice> devices;
};
BOOST_DESCRIBE_STRUCT(DevicesResponse, (), (devices))

} // namespace

QCoro::Task<QList<PairedDevice>> RelayAPI::devices()
{
    // The inner parentheses make the await finish first; the list is then taken out of the decoded
    // temporary, which ends with this statement.
    co_return (co_await fetch<DevicesResponse>(u"/api/devices"_s)).devices;
}

// The id is taken by value, so the coroutine has its own copy however long the request waits.
QCoro::Task<void> RelayAPI::forgetDevice(QString id)
{
    co_await command(u"/api/devices/"_s + pathId(id), "DELETE");
}

QCoro::Task<void> RelayAPI::changePassword(QString current, QString next)
{
    // The body is complete before the request begins, and the arguments are left moved-from.
    QByteArray body = jsonBody({{u"current"_s, JSONValue(std::move(current))}, {u"next"_s, JSONValue(std::move(next))}});
    co_await command(u"/api/password"_s, "POST", std::move(body));
}

QCoro::Task<GithubLink> RelayAPI::github()
{
    co_return co_await fetch<GithubLink>(u"/api/github"_s);
}

QCoro::Task<void> RelayAPI::saveGithubToken(QString token)
{
    QByteArray body = jsonBody({{u"token"_s, JSONValue(std::move(token))}});
    co_await command(u"/api/github"_s, "POST", std::move(body));
}

// Sends no body; the path is the one used to read and save the link.
QCoro::Task<void> RelayAPI::forgetGithub()
{
    co_await command(u"/api/github"_s, "DELETE");
}

} // namespace zuvex
