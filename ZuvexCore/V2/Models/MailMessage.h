#pragma once

#include "ZuvexCore/V2/Models/MailAttachmentFile.h"
#include "ZuvexCore/V2/Models/MailAttachments.h"
#include "ZuvexCore/V2/Models/MailMessageBody.h"
#include "ZuvexCore/V2/Models/MailPerson.h"
#include "ZuvexCore/V2/Models/MailThreadEntry.h"

#include <QList>
#include <QString>

#include <optional>

namespace zuvex::V2 {

//! One message of a mailbox. Lists leave out `to`, `body` and `files`; the read of one message
//! fills them.
struct MailMessage
{
    QString id;
    QString accountId;
    MailPerson from;
    QString subject;
    qint64 threadCount = 0;
    QString receivedAt;
    QString snippet;
    std::optional<MailAttachments> attachments = {};
    std::optional<QString> projectId = {};
    bool important = false;
    QList<MailThreadEntry> thread;
    std::optional<QString> folderId = {};
    std::optional<bool> unread = {};
    std::optional<QString> to = {};
    std::optional<MailMessageBody> body = {};
    std::optional<QList<MailAttachmentFile>> files = {};

    //! A copy in which each given argument replaces its field and each absent one keeps it.
    MailMessage updated(std::optional<bool> unread = {}, std::optional<bool> important = {},
                        std::optional<QString> folderId = {}) const;
};
BOOST_DESCRIBE_STRUCT(MailMessage, (),
                      (id, accountId, from, subject, threadCount, receivedAt, snippet, attachments, projectId,
                       important, thread, folderId, unread, to, body, files))

} // namespace zuvex::V2
