// The calls of the devices' saved tab sets.
#include "ZuvexCore/Cabinet/TabsAPI.h"

#include "ZuvexCore/Cabinet/CabinetCall.h"
#include "ZuvexCore/Relay/RelayAPI.h"

using namespace Qt::StringLiterals;

namespace zuvex {

// The decoded map is keyed by device, so iterating it follows key order and not the time of
// saving.
QCoro::Task<QMap<QString, TabsAPI::DeviceTabs>> TabsAPI::deviceTabs(RelayAPI& api)
{
    auto fetchCall = api.fetch<QMap<QString, TabsAPI::DeviceTabs>>(u"/api/workspace/tabs"_s);
    co_return co_await fetchCall;
}

QCoro::Task<void> TabsAPI::publishTabs(RelayAPI& api, QString device, QList<QString> ids)
{
    // Both members are always sent, "ids" even when the list is empty, and the request names just
    // the one device whose tabs it carries.
    const QByteArray body = RelayAPI::jsonBody({{u"device"_s, JSONValue(device)}, {u"ids"_s, cabinet::textArray(ids)}});
    auto commandCall = api.command(u"/api/workspace/tabs"_s, "PUT"_ba, body);
    co_await commandCall;
}

} // namespace zuvex
