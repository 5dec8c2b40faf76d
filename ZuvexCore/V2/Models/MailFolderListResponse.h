#pragma once

#include "ZuvexCore/V2/Models/MailFolder.h"

#include <QList>
#include <QString>

namespace zuvex::V2 {

//! The folders of one mailbox; a nested folder names its parent by `parentId`.
struct MailFolderListResponse
{
    QString accountId;
    QList<MailFolder> folders;
};
BOOST_DESCRIBE_STRUCT(MailFolderListResponse, (), (accountId, folders))

} // namespace zuvex::V2
