// The V2 codecs of the mail, compiled once here.

#include "ZuvexCore/V2/Models/Codecs.h"

ZUVEX_JSON_RECORD_CODEC(zuvex::V2::MailAccount)
ZUVEX_JSON_RECORD_CODEC(zuvex::V2::MailAccountListResponse)
ZUVEX_JSON_RECORD_CODEC(zuvex::V2::MailAccountOrderRequest)
ZUVEX_JSON_RECORD_CODEC(zuvex::V2::MailActionResponse)
ZUVEX_JSON_RECORD_CODEC(zuvex::V2::MailAssignRequest)
ZUVEX_JSON_RECORD_CODEC(zuvex::V2::MailAttachmentFile)
ZUVEX_JSON_RECORD_CODEC(zuvex::V2::MailAttachments)
ZUVEX_JSON_RECORD_CODEC(zuvex::V2::MailFlagsRequest)
ZUVEX_JSON_RECORD_CODEC(zuvex::V2::MailFolder)
ZUVEX_JSON_RECORD_CODEC(zuvex::V2::MailFolderListResponse)
ZUVEX_JSON_RECORD_CODEC(zuvex::V2::MailMessage)
ZUVEX_JSON_RECORD_CODEC(zuvex::V2::MailMessageBody)
ZUVEX_JSON_RECORD_CODEC(zuvex::V2::MailMessageList)
ZUVEX_JSON_RECORD_CODEC(zuvex::V2::MailMoveRequest)
ZUVEX_JSON_RECORD_CODEC(zuvex::V2::MailPerson)
ZUVEX_JSON_RECORD_CODEC(zuvex::V2::MailReplyRequest)
ZUVEX_JSON_RECORD_CODEC(zuvex::V2::MailReplyResponse)
ZUVEX_JSON_RECORD_CODEC(zuvex::V2::MailThreadEntry)
