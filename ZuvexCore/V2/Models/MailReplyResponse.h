#pragma once

#include "ZuvexCore/Support/Json.h"

#include <QList>
#include <QString>

namespace zuvex::V2 {

//! The answer of a reply; on a dry run nothing was sent and `wouldDo` tells what would be.
struct MailReplyResponse
{
    bool sent = false;
    bool dryRun = false;
    QList<QString> wouldDo;
    QString message;

    bool operator==(const MailReplyResponse&) const = default;
};
BOOST_DESCRIBE_STRUCT(MailReplyResponse, (), (sent, dryRun, wouldDo, message))

} // namespace zuvex::V2
