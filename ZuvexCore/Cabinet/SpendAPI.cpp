// The calls of spend and the keys of outside AI services.
#include "ZuvexCore/Cabinet/SpendAPI.h"

#include "ZuvexCore/Relay/RelayAPI.h"

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

struct KeysResponse
{
    // Optional, so that an answer may leave a service out; modelKeys then reads it as false.
    std::optional<bool> gemini;
    std::optional<bool> openai;
};
BOOST_DESCRIBE_STRUCT(KeysResponse, (), (gemini, openai))

} // namespace

QCoro::Task<SpendReport> SpendAPI::spend(RelayAPI& api, bool fresh)
{
    QList<QueryItem> query;
    // Without `fresh` the query stays empty: the parameter is left out rather than sent as 0.
    if (fresh)
        query.append({u"fresh"_s, u"1"_s});
    auto fetchCall = api.fetch<SpendReport>(u"/api/spend"_s, "GET"_ba, query);
    co_return co_await fetchCall;
}

QCoro::Task<SpendAPI::ModelKeys> SpendAPI::modelKeys(RelayAPI& api)
{
    auto fetchCall = api.fetch<KeysResponse>(u"/api/old/keys"_s);
    const auto keys = co_await fetchCall;
    co_return SpendAPI::ModelKeys{keys.gemini.value_or(false), keys.openai.value_or(false)};
}

QCoro::Task<void> SpendAPI::saveModelKeys(RelayAPI& api, std::optional<QString> gemini, std::optional<QString> openai)
{
    // Keys go only into this body, unchanged: never into a log line.
    JSONValue::Object members;
    // An absent key and an empty one are treated alike: "" for gemini and "k" for openai send
    // {"openai": "k"}. This call therefore cannot blank a key with an empty string.
    if (gemini && !gemini->isEmpty())
        members.insert(u"gemini"_s, JSONValue(*gemini));
    if (openai && !openai->isEmpty())
        members.insert(u"openai"_s, JSONValue(*openai));
    // With no key left the task completes normally without a request, so its success does not
    // prove that the console was reached.
    if (members.isEmpty())
        co_return;
    const QByteArray body = RelayAPI::jsonBody(members);
    auto commandCall = api.command(u"/api/old/keys"_s, "POST"_ba, body);
    co_await commandCall;
}

} // namespace zuvex
