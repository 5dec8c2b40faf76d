#pragma once

#include "ZuvexCore/V2/Models/V2Enum.h"

namespace zuvex::V2 {

//! What a mail folder is for; wire texts are matched exactly, letter case included.
enum class MailFolderRole { inbox, sent, drafts, newsletters, spam, trash, other, unknown };
ZUVEX_V2_ENUM(MailFolderRole, inbox, sent, drafts, newsletters, spam, trash, other, unknown)

} // namespace zuvex::V2
