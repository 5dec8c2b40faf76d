#pragma once

#include "ZuvexCore/Relay/PendingPermission.h"
#include "ZuvexCore/Relay/PermissionDecision.h"

#include <QList>
#include <QString>

namespace zuvex {

//! What a permission card says and what its buttons send; no pixels.
namespace PermissionText {

//! "Разрешить: " and the display's title and subtitle, or the tool's name without a display.
QString title(const PendingPermission& permission);

//! The input line: the first `maxLines` lines of the tool input's summary; empty hides the box.
QString inputLine(const PendingPermission& permission, int maxLines = 6);

struct Choice
{
    enum class Look { primary, bordered, destructive };
    QString text;
    Look look;
    PermissionDecision decision;
};

//! The decision buttons of a card, in their order.
const QList<Choice>& choices();

} // namespace PermissionText

} // namespace zuvex
