/*
 * Derives what the spend screens show from the raw numbers and names: window titles, reset moments
 * and account labels.
 */
#include "ZuvexCore/Cabinet/SpendReport.h"

#include "ZuvexCore/Relay/WireTime.h"

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace zuvex {

QString SubscriptionWindow::title() const
{
    // The longer limit must be tested first. A week of 604800 seconds stops here, five hours
    // (18000) at the next test, and 3600 falls through to 60 minutes.
    if (seconds >= 500000)
        return u"Неделя"_s;
    if (seconds >= 10000)
        return u"Окно 5 часов"_s;
    // Lengths whose minutes leave the 64-bit range are clamped to it.
    const double minutes = std::trunc(seconds / 60);
    qint64 whole = 0;
    // No upper check is needed: lengths from 10000 seconds up have already returned. NaN fails
    // every comparison and leaves 0.
    if (minutes <= -9223372036854775808.0)
        whole = std::numeric_limits<qint64>::min();
    else if (!std::isnan(minutes))
        whole = qint64(minutes);
    return u"Окно "_s + QString::number(whole) + u" мин"_s;
}

std::optional<QDateTime> SubscriptionWindow::resetDate() const
{
    if (!resetAt)
        return std::nullopt;
    return wireDate(*resetAt);
}

QString SubscriptionUsage::label() const
{
    if (!email)
        return title;
    return title + u" ("_s + *email + u')';
}

} // namespace zuvex
