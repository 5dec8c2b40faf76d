#include "App/Session/ContextGaugeText.h"

#include "App/Kit/CountText.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace zuvex::ContextGaugeText {

namespace {

double ratio(const ContextFill& fill)
{
    return double(fill.used) / double(fill.window);
}

} // namespace

Level level(const ContextFill& fill)
{
    if (fill.window < 1)
        return Level::noWindow;
    const double r = ratio(fill);
    if (r >= 0.8)
        return Level::high;
    if (r >= 0.6)
        return Level::rising;
    return Level::calm;
}

double arc(const ContextFill& fill)
{
    if (fill.window < 1)
        return 0.02;
    return std::max(std::min(ratio(fill), 1.0), 0.02);
}

QString percentText(const ContextFill& fill)
{
    return QString::number(fill.percent()) + u'%';
}

QString helpText(const std::optional<ContextFill>& fill)
{
    if (!fill)
        return u"Сжать контекст разговора"_s;
    QString advice;
    switch (level(*fill)) {
    case Level::high:
        advice = u"Пора сжать: ответы становятся хуже и дороже."_s;
        break;
    case Level::rising:
        advice = u"Скоро стоит сжать."_s;
        break;
    case Level::noWindow:
    case Level::calm:
        advice = u"Места хватает."_s;
        break;
    }
    return u"Контекст занят на "_s + QString::number(fill->percent()) + u"% ("_s + compactCountText(fill->used)
           + u" из "_s + compactCountText(fill->window) + u"). "_s + advice + u" Нажмите, чтобы сжать."_s;
}

} // namespace zuvex::ContextGaugeText
