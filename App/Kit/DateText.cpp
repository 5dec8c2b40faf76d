/*
 * Writes moments as Russian labels in local time, and builds the posted line of a task on top of
 * the same date label.
 */
#include "App/Kit/DateText.h"

#include "ZuvexCore/Relay/WireTime.h"

using namespace Qt::StringLiterals;

namespace zuvex {

QLocale interfaceLocale()
{
    return QLocale(QLocale::Russian, QLocale::Russia);
}

QString relativeDateText(const QDateTime& date, const QDateTime& now)
{
    const QLocale locale = interfaceLocale();
    const QDateTime local = date.toLocalTime();
    const QDate day = local.date();
    const QDate today = now.toLocalTime().date();
    const QString time = locale.toString(local.time(), QLocale::ShortFormat);
    if (day == today)
        return u"сегодня, "_s + time;
    // Calendar days count, not hours: 23:50 seen at 00:10 is already yesterday.
    if (day == today.addDays(-1))
        return u"вчера, "_s + time;
    // The year is left out only within the current one: 31 December seen on 2 January shows it.
    const QString dayText = day.year() == today.year() ? locale.toString(day, u"d MMMM")
                                                        : locale.toString(day, u"d MMMM yyyy 'г'.");
    return dayText + u", "_s + time;
}

QString taskPostedText(const ProjectTask& task, const QDateTime& now)
{
    const QString date = relativeDateText(wireDate(task.createdAt), now);
    // An empty author counts as none.
    if (task.author && !task.author->isEmpty())
        return u"поставил: "_s + *task.author + u" · "_s + date;
    return u"поставлено · "_s + date;
}

} // namespace zuvex
