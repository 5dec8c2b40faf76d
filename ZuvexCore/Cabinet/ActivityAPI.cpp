// The calls of what runs now, activity and analytics.
#include "ZuvexCore/Cabinet/ActivityAPI.h"

#include "ZuvexCore/Relay/RelayAPI.h"

using namespace Qt::StringLiterals;

namespace zuvex {

QCoro::Task<NowSnapshot> ActivityAPI::now(RelayAPI& api)
{
    co_return co_await api.fetch<NowSnapshot>(u"/api/now"_s);
}

QCoro::Task<JSONValue> ActivityAPI::activity(RelayAPI& api)
{
    co_return co_await api.fetch<JSONValue>(u"/api/old/activity"_s);
}

QCoro::Task<JSONValue> ActivityAPI::analytics(RelayAPI& api)
{
    co_return co_await api.fetch<JSONValue>(u"/api/old/analytics"_s);
}

} // namespace zuvex
