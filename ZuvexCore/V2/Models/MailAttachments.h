#pragma once

#include "ZuvexCore/V2/Models/V2Record.h"

#include <QString>

namespace zuvex::V2 {

//! The short account of a message's attachments that message lists carry.
struct MailAttachments
{
    qint64 count = 0;
    QString summary;
};
BOOST_DESCRIBE_STRUCT(MailAttachments, (), (count, summary))

} // namespace zuvex::V2
