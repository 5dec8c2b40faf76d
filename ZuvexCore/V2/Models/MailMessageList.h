#pragma once

#include "ZuvexCore/V2/Models/MailMessage.h"

#include <QList>
#include <QString>

#include <optional>

namespace zuvex::V2 {

//! The messages of one folder of one mailbox, or one page of them.
struct MailMessageList
{
    QString accountId;
    QString folderId;
    QList<MailMessage> messages;
    qint64 otherCount = 0; // the console's own count, never derived from `messages`
    std::optional<qint64> total = {};
    std::optional<qint64> nextOffset = {}; // absent on the last page

    //! A copy with exactly these messages, total and next offset (absent ones stay absent);
    //! the mailbox, folder and `otherCount` are kept.
    MailMessageList updated(QList<MailMessage> messages, std::optional<qint64> total,
                            std::optional<qint64> nextOffset) const;
};
BOOST_DESCRIBE_STRUCT(MailMessageList, (), (accountId, folderId, messages, otherCount, total, nextOffset))

} // namespace zuvex::V2
