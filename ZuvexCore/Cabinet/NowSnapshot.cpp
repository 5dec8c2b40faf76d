/*
 * Derives a NowItem's dates from its raw numbers through wireDate, storing nothing.
 */
#include "ZuvexCore/Cabinet/NowSnapshot.h"

#include "ZuvexCore/Relay/WireTime.h"

namespace zuvex {

QDateTime NowItem::sinceDate() const
{
    return wireDate(since);
}

QDateTime NowItem::updatedDate() const
{
    return wireDate(updatedAt);
}

} // namespace zuvex
