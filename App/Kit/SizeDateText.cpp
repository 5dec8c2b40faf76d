/*
 * Turns byte counts and millisecond timestamps into short display texts.
 */
#include "App/Kit/SizeDateText.h"

#include "App/Kit/DateText.h"
#include "ZuvexCore/Relay/WireTime.h"

#include <QLocale>

#include <charconv>

using namespace Qt::StringLiterals;

namespace zuvex {

QString byteSizeText(qint64 bytes)
{
    if (bytes <= 1024)
        return QString::number(bytes) + u" Б"_s;
    // Whole division drops the remainder: 2047 gives "1 КБ". The limits are inclusive, so 1024 is
    // still "1024 Б" and 1048576 is "1024 КБ".
    if (bytes <= 1048576)
        return QString::number(bytes / 1024) + u" КБ"_s;
    // A point as the separator whatever the locale (printf follows the process's locale).
    char buffer[64];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, double(bytes) / 1048576.0,
                                       std::chars_format::fixed, 1);
    return QString::fromLatin1(buffer, written.ptr - buffer) + u" МБ"_s;
}

QString shortDateText(double millis, const QDateTime& now)
{
    // Written as a negation so that NaN is turned away too.
    if (!(millis > 0))
        return {};
    const QDateTime utc = wireDate(millis);
    if (!utc.isValid())
        return {};
    const QDateTime moment = utc.toLocalTime();
    const QLocale locale = interfaceLocale();
    // Both sides are in local time, so "today" is the user's calendar day, not the UTC one.
    if (moment.date() == now.toLocalTime().date())
        return locale.toString(moment.time(), QLocale::ShortFormat);
    return locale.toString(moment.date(), u"d MMM"_s);
}

} // namespace zuvex
