#pragma once

#include "ZuvexCore/V2/Models/V2Record.h"

#include <QList>
#include <QString>

namespace zuvex::V2 {

//! The body that puts the owner's mailboxes in the given order.
struct MailAccountOrderRequest
{
    QList<QString> ids;
};
BOOST_DESCRIBE_STRUCT(MailAccountOrderRequest, (), (ids))

} // namespace zuvex::V2
