/*
 * Words a schedule's rhythm in Russian by its kind; a missing time shows as a dash, missing
 * minutes as 0.
 */
#include "ZuvexCore/Cabinet/Schedule.h"

using namespace Qt::StringLiterals;

namespace zuvex {

QString Schedule::rhythm() const
{
    if (kind == "daily"_L1)
        return u"ежедневно в "_s + time.value_or(u"—"_s);
    if (kind == "interval"_L1)
        return u"каждые "_s + QString::number(minutes.value_or(0)) + u" мин"_s;
    return kind;
}

} // namespace zuvex
