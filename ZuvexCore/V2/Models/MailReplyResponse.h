#pragma once

#include "ZuvexCore/V2/Models/V2Record.h"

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
};
BOOST_DESCRIBE_STRUCT(MailReplyResponse, (), (sent, dryRun, wouldDo, message))

} // namespace zuvex::V2
