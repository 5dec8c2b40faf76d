// The calls of the devices' saved tab sets.
#include "ZuvexCore/Cabinet/TabsAPI.h"

#include "ZuvexCore/Cabinet/CabinetCall.h"
#include "ZuvexCore/Relay/RelayAPI.h"

using namespace Qt::StringLiterals;

namespace zuvex {

QCoro::Task<QMap<QString, TabsAPI::DeviceTabs>> TabsAPI::deviceTabs(RelayAPI& api)
{
    co_return co_await api.fetch<QMap<QString, TabsAPI::DeviceTabs>>(u"/api/workspace/tabs"_s);
}

QCoro::Task<void> TabsAPI::publishTabs(RelayAPI& api, QString device, QList<QString> ids)
{
    const QByteArray body = RelayAPI::jsonBody({{u"device"_s, JSONValue(device)}, {u"ids"_s, cabinet::textArray(ids)}});
    co_await api.command(u"/api/workspace/tabs"_s, "PUT"_ba, body);
}

} // namespace zuvex
