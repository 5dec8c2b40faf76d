/*
 * Derives a new list from an existing one, which stays unchanged.
 */
#include "ZuvexCore/V2/Models/MailMessageList.h"

namespace zuvex::V2 {

MailMessageList MailMessageList::updated(QList<MailMessage> messages, std::optional<qint64> total,
                                         std::optional<qint64> nextOffset) const
{
    MailMessageList copy = *this;
    copy.messages = std::move(messages);
    // Unlike in MailMessage::updated, an absent argument clears the old value here.
    copy.total = total;
    copy.nextOffset = nextOffset;
    return copy;
}

} // namespace zuvex::V2
