#pragma once

#include "ZuvexCore/V2/Models/MailFolderRole.h"

#include <QString>

#include <optional>

namespace zuvex::V2 {

//! One folder of a mailbox; its `id` is the `folderId` of the messages it holds.
struct MailFolder
{
    QString id;
    MailFolderRole role = MailFolderRole::unknown;
    QString title;
    std::optional<qint64> unread = {};
    std::optional<QString> parentId = {};
    std::optional<qint64> depth = {};
};
BOOST_DESCRIBE_STRUCT(MailFolder, (), (id, role, title, unread, parentId, depth))

} // namespace zuvex::V2
