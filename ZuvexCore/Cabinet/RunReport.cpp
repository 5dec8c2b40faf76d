/*
 * Turns a report's `at`, in milliseconds since 1970, into a QDateTime through wireDate.
 */
#include "ZuvexCore/Cabinet/RunReport.h"

#include "ZuvexCore/Relay/WireTime.h"

namespace zuvex {

QDateTime RunReport::date() const
{
    return wireDate(at);
}

} // namespace zuvex
