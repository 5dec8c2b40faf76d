#pragma once

#include "ZuvexCore/V2/Models/MailAccount.h"

#include <QList>

namespace zuvex::V2 {

//! The answer of the mailbox list and of reordering it (each mailbox with its new order).
struct MailAccountListResponse
{
    QList<MailAccount> accounts;
};
BOOST_DESCRIBE_STRUCT(MailAccountListResponse, (), (accounts))

} // namespace zuvex::V2
