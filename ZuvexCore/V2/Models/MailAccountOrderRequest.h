#pragma once

#include "ZuvexCore/Support/Json.h"

#include <QList>
#include <QString>

namespace zuvex::V2 {

//! The body that puts the owner's mailboxes in the given order.
struct MailAccountOrderRequest
{
    QList<QString> ids;

    bool operator==(const MailAccountOrderRequest&) const = default;
};
BOOST_DESCRIBE_STRUCT(MailAccountOrderRequest, (), (ids))

} // namespace zuvex::V2
