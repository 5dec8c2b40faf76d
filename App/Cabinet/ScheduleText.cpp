/*
 * Turns prompts and schedules into the short Russian texts shown to the owner, keeping no state
 * between calls.
 */
#include "App/Cabinet/ScheduleText.h"

#include <QTextBoundaryFinder>

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

constexpr int headlineLength = 90;

} // namespace

QString promptHeadline(const QString& prompt)
{
    // Only truly empty lines are skipped: "\n\nHi" gives "Hi", but a first line of spaces is
    // returned as it is.
    const QStringList lines = prompt.split(u'\n', Qt::SkipEmptyParts);
    if (lines.isEmpty())
        return {};
    const QString& first = lines.first();
    // Counted in grapheme clusters, so a letter with its accents or an emoji is never cut apart.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, first);
    // Holds the offset of the last boundary kept. A line shorter than the limit runs out of
    // boundaries with -1 and is returned whole.
    qsizetype end = 0;
    for (int kept = 0; kept < headlineLength; ++kept) {
        const qsizetype next = graphemes.toNextBoundary();
        if (next < 0)
            break;
        end = next;
    }
    return first.left(end);
}

QString scheduleWhenText(const Schedule& schedule)
{
    if (schedule.kind == "daily"_L1)
        return u"Каждый день в "_s + schedule.time.value_or(u"—"_s);
    // An interval without minutes is read as 60, so it shows "Каждый час".
    if (schedule.kind == "interval"_L1)
        return intervalText(schedule.minutes.value_or(60));
    return schedule.rhythm();
}

QString intervalText(qint64 minutes)
{
    // Must come before the whole-hours test, since 60 divides evenly too and would read "Каждые 1
    // ч".
    if (minutes == 60)
        return u"Каждый час"_s;
    if (minutes % 60 == 0)
        return u"Каждые "_s + QString::number(minutes / 60) + u" ч"_s;
    return u"Каждые "_s + QString::number(minutes) + u" мин"_s;
}

} // namespace zuvex
