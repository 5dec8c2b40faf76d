// The calls of what runs now, activity and analytics.
#include "ZuvexCore/Cabinet/ActivityAPI.h"

#include "ZuvexCore/Relay/RelayAPI.h"

using namespace Qt::StringLiterals;

namespace zuvex {

QCoro::Task<NowSnapshot> ActivityAPI::now(RelayAPI& api)
{
    auto fetchCall = api.fetch<NowSnapshot>(u"/api/now"_s);
    co_return co_await fetchCall;
}

// Returned as a plain JSON value, so no field is checked here; whoever reads it must handle keys
// that are absent or of another type. The same holds for `analytics`.
QCoro::Task<JSONValue> ActivityAPI::activity(RelayAPI& api)
{
    auto fetchCall = api.fetch<JSONValue>(u"/api/old/activity"_s);
    co_return co_await fetchCall;
}

QCoro::Task<JSONValue> ActivityAPI::analytics(RelayAPI& api)
{
    auto fetchCall = api.fetch<JSONValue>(u"/api/old/analytics"_s);
    co_return co_await fetchCall;
}

} // namespace zuvex
