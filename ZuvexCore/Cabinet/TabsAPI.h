#pragma once

#include "ZuvexCore/Support/Json.h"

#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QString>

namespace zuvex {

class RelayAPI;

//! The calls of the tab sets that the owner's devices save on the console.
class TabsAPI
{
public:
    TabsAPI() = delete;

    //! The open tabs that one device saved on the console.
    struct DeviceTabs
    {
        QList<QString> ids; //!< chat ids in the device's tab order
        double updatedAt = 0;
        bool operator==(const DeviceTabs&) const = default;
    };

    //! Every device's saved tabs, by device kind ("mac", "iphone", "web", ...).
    static QCoro::Task<QMap<QString, DeviceTabs>> deviceTabs(RelayAPI& api);
    static QCoro::Task<void> publishTabs(RelayAPI& api, QString device, QList<QString> ids);
};

BOOST_DESCRIBE_STRUCT(TabsAPI::DeviceTabs, (), (ids, updatedAt))

} // namespace zuvex
