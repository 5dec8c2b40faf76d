/*
 * Turns elapsed time and two flags into the line's texts; call seconds() first, since status()
 * needs its non-negative result.
 */
#include "App/Session/WorkingText.h"

using namespace Qt::StringLiterals;

namespace zuvex::WorkingText {

const QStringList& phrases()
{
    static const QStringList list{u"Думаю"_s,      u"Разбираюсь"_s, u"Соображаю"_s, u"Копаю"_s,
                                  u"Прикидываю"_s, u"Собираю"_s,    u"Выясняю"_s};
    return list;
}

qint64 seconds(std::chrono::milliseconds elapsed)
{
    const qint64 s = std::chrono::duration_cast<std::chrono::seconds>(elapsed).count();
    return s < 1 ? 0 : s;
}

QString status(bool waiting, bool question, qint64 seconds)
{
    if (waiting)
        return question ? u"Жду вашего ответа"_s : u"Жду разрешения"_s;
    // At 30 s, 30 / 4 = 7 and 7 % 7 = 0, so the first phrase returns. A negative count could give
    // an index outside the list.
    return phrases().at(int((seconds / 4) % phrases().size()));
}

QString elapsed(qint64 seconds)
{
    if (seconds > 59)
        return QString::number(seconds / 60) + u" мин "_s + QString::number(seconds % 60) + u" с"_s;
    return QString::number(seconds) + u" с"_s;
}

} // namespace zuvex::WorkingText
