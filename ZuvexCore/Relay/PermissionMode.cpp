/*
 * Maps each permission mode to its fixed Russian label.
 */
#include "ZuvexCore/Relay/PermissionMode.h"

using namespace Qt::StringLiterals;

namespace zuvex {

QString title(PermissionMode mode)
{
    switch (mode) {
    case PermissionMode::dontAsk:
        return u"Авто"_s;
    case PermissionMode::default_:
        return u"Спрашивать"_s;
    case PermissionMode::acceptEdits:
        return u"Правки без вопросов"_s;
    case PermissionMode::plan:
        return u"Только план"_s;
    }
    // Only a value outside the four enumerators gets here; its label is a null string.
    return {};
}

} // namespace zuvex
