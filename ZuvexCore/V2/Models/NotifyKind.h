#pragma once

#include "ZuvexCore/V2/Models/V2Enum.h"

namespace zuvex::V2 {

//! Kind of a push notification; the switches of the notification settings bear the same names.
enum class NotifyKind { review, answer, permission, overspend, unknown };
ZUVEX_V2_ENUM(NotifyKind, review, answer, permission, overspend, unknown)

} // namespace zuvex::V2
