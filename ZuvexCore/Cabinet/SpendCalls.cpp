/*
 * Carries RelayAPI's calls for spend, the keys of outside AI services and the devices' tab sets.
 * Calls that send data build the query or body first, then await fetch, which gives back a decoded
 * answer, or command, which is used where no answer is read. Keys and tabs each have one path for
 * reading and writing, told apart by the HTTP method.
 */
#include "ZuvexCore/Relay/RelayAPI.h"

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

struct KeysResponse
{
    std::optional<bool> gemini;
    std::optional<bool> openai;
};
BOOST_DESCRIBE_STRUCT(KeysResponse, (), (gemini, openai))

} // namespace

QCoro::Task<SpendReport> RelayAPI::spend(bool fresh)
{
    QList<QueryItem> query;
    if (fresh)
        query.append({u"fresh"_s, u"1"_s});
    co_return co_await fetch<SpendReport>(u"/api/spend"_s, "GET"_ba, query);
}

QCoro::Task<RelayAPI::ModelKeys> RelayAPI::modelKeys()
{
    const auto keys = co_await fetch<KeysResponse>(u"/api/old/keys"_s);
    // A service missing from the answer counts as having no key.
    co_return ModelKeys{keys.gemini.value_or(false), keys.openai.value_or(false)};
}

QCoro::Task<void> RelayAPI::saveModelKeys(std::optional<QString> gemini, std::optional<QString> openai)
{
    // Keys go only into this body, unchanged: never into a log line.
    JSONValue::Object members;
    if (gemini && !gemini->isEmpty())
        members.insert(u"gemini"_s, JSONValue(*gemini));
    if (openai && !openai->isEmpty())
        members.insert(u"openai"_s, JSONValue(*openai));
    // Both arguments may be absent or empty; the task then ends before any request.
    if (members.isEmpty())
        co_return;
    const QByteArray body = jsonBody(members);
    co_await command(u"/api/old/keys"_s, "POST"_ba, body);
}

QCoro::Task<QMap<QString, RelayAPI::DeviceTabs>> RelayAPI::deviceTabs()
{
    // The answer is decoded straight into a map from device to tabs, with no wrapper struct.
    co_return co_await fetch<QMap<QString, DeviceTabs>>(u"/api/workspace/tabs"_s);
}

QCoro::Task<void> RelayAPI::publishTabs(QString device, QList<QString> ids)
{
    const QByteArray body = jsonBody({{u"device"_s, JSONValue(device)}, {u"ids"_s, textArray(ids)}});
    co_await command(u"/api/workspace/tabs"_s, "PUT"_ba, body);
}

} // namespace zuvex
