#pragma once

#include "ZuvexCore/V2/Models/V2Record.h"

#include <QString>

#include <optional>

namespace zuvex::V2 {

//! One mailbox of the owner; its `id` is the `accountId` of every mail route.
struct MailAccount
{
    QString id;
    QString address;
    QString initial;
    qint64 unread = 0;
    bool unreadOverflow = false;
    qint64 order = 0;
    std::optional<QString> title = {};
    std::optional<QString> avatarUrl = {};
    std::optional<QString> error = {};
};
BOOST_DESCRIBE_STRUCT(MailAccount, (), (id, address, initial, unread, unreadOverflow, order, title, avatarUrl, error))

} // namespace zuvex::V2
