/*
 * Makes a changed copy of a message and leaves the original untouched.
 */
#include "ZuvexCore/V2/Models/MailMessage.h"

namespace zuvex::V2 {

MailMessage MailMessage::updated(std::optional<bool> unread, std::optional<bool> important,
                                 std::optional<QString> folderId) const
{
    MailMessage copy = *this;
    // Tests presence, not the value, so a given false still replaces a stored true.
    if (unread)
        copy.unread = *unread;
    if (important)
        copy.important = *important;
    if (folderId)
        copy.folderId = std::move(*folderId);
    return copy;
}

} // namespace zuvex::V2
