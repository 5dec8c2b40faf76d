#pragma once

#include "ZuvexCore/V2/Models/V2Record.h"

#include <QString>

namespace zuvex::V2 {

//! One attached file of a message, identified within the message by its `index` (from 0), which
//! is also how its bytes are fetched.
struct MailAttachmentFile
{
    qint64 index = 0;
    QString name;
    QString contentType;
    qint64 size = 0;
    bool dangerous = false;
};
BOOST_DESCRIBE_STRUCT(MailAttachmentFile, (), (index, name, contentType, size, dangerous))

} // namespace zuvex::V2
