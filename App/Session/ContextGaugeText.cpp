/*
 * Words the context gauge: a percent label, and a help text that joins the percent, the compact
 * counts and a piece of advice. The advice follows ContextGaugeLevel, so its thresholds are those
 * of the level and are not repeated here.
 */
#include "App/Session/ContextGaugeText.h"

#include "App/Kit/CountText.h"
#include "App/Session/ContextGaugeLevel.h"

using namespace Qt::StringLiterals;

namespace zuvex::ContextGaugeText {

QString percentText(const ContextFill& fill)
{
    return QString::number(fill.percent()) + u'%';
}

QString helpText(const std::optional<ContextFill>& fill)
{
    if (!fill)
        return u"Сжать контекст разговора"_s;
    QString advice;
    // noWindow shares the calm advice, so an unknown window never urges the user to compact.
    switch (ContextGaugeLevel::level(*fill)) {
    case ContextGaugeLevel::Level::high:
        advice = u"Пора сжать: ответы становятся хуже и дороже."_s;
        break;
    case ContextGaugeLevel::Level::rising:
        advice = u"Скоро стоит сжать."_s;
        break;
    case ContextGaugeLevel::Level::noWindow:
    case ContextGaugeLevel::Level::calm:
        advice = u"Места хватает."_s;
        break;
    }
    return u"Контекст занят на "_s + QString::number(fill->percent()) + u"% ("_s + compactCountText(fill->used)
           + u" из "_s + compactCountText(fill->window) + u"). "_s + advice + u" Нажмите, чтобы сжать."_s;
}

} // namespace zuvex::ContextGaugeText
