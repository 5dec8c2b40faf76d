/*
 * Turns a sub-agent's run into the Russian phrases and the tone and flag choices that describe it,
 * keeping no state of its own. The helpers for duration, tokens and steps each word one figure,
 * and agentMetaText joins the ones that have something to say. Whatever depends on time takes
 * `now` from the caller, so a run's word, dot and border can be judged at the same instant.
 */
#include "App/Session/AgentText.h"

#include "App/Session/FeedRowText.h"

#include <QStringList>

#include <cmath>

using namespace Qt::StringLiterals;

namespace zuvex {

QString agentDurationText(double seconds)
{
    // Rounds before it splits, so the parts carry over: 59.6 becomes 60 and reads "1 мин 0 с", and
    // 3725 reads "1 ч 2 мин" with its seconds dropped.
    const qint64 s = qint64(std::round(seconds));
    if (s <= 59)
        return QString::number(s) + u" с"_s;
    if (s < 3600)
        return QString::number(s / 60) + u" мин "_s + QString::number(s % 60) + u" с"_s;
    return QString::number(s / 3600) + u" ч "_s + QString::number((s % 3600) / 60) + u" мин"_s;
}

QString tokenCountText(qint64 count)
{
    if (count < 1000)
        return QString::number(count) + u" токенов"_s;
    const double thousands = double(count) / 1000.0;
    // Rounding comes before the whole-number test, so 12480 keeps its decimal as 12.5 while 2040
    // becomes 2.0 and loses it.
    const double rounded = std::round(thousands * 10.0) / 10.0;
    const bool whole = rounded == std::floor(rounded);
    return interfaceLocale().toString(rounded, 'f', whole ? 0 : 1) + u" тыс. токенов"_s;
}

QString stepCountText(qint64 count)
{
    const qint64 hundreds = count % 100;
    const qint64 tens = count % 10;
    QString word;
    // 11 to 14 must be caught before the last digit is looked at: 12 takes "шагов", though 2 and
    // 22 take "шага".
    if (hundreds >= 11 && hundreds <= 14)
        word = u"шагов"_s;
    else if (tens == 1)
        word = u"шаг"_s;
    else if (tens >= 2 && tens <= 4)
        word = u"шага"_s;
    else
        word = u"шагов"_s;
    return QString::number(count) + u' ' + word;
}

QString agentMetaText(const SubagentRun& run, const QDateTime& now)
{
    QStringList parts;
    const double elapsed = run.elapsed(now);
    // A run that is not active and took under a second has no duration part, while an active one
    // shows it from "0 с" on.
    if (elapsed >= 1 || run.isActive(now))
        parts.append(agentDurationText(elapsed));
    if (run.tokens && *run.tokens > 0)
        parts.append(tokenCountText(*run.tokens));
    // A reported tool count wins over the run's step count, even when it is zero.
    const qint64 steps = run.toolUses ? *run.toolUses : run.steps;
    if (steps > 0)
        parts.append(stepCountText(steps));
    return parts.isEmpty() ? u"подробностей нет"_s : parts.join(u" · "_s);
}

QString agentStatusWord(const SubagentRun& run, const QDateTime& now)
{
    if (run.isStale(now))
        return u"нет вестей"_s;
    switch (run.status) {
    case SubagentRun::Status::running: return u"работает"_s;
    case SubagentRun::Status::background: return u"в фоне"_s;
    case SubagentRun::Status::done: return u"готово"_s;
    case SubagentRun::Status::failed: return u"ошибка"_s;
    case SubagentRun::Status::stopped: return u"остановлен"_s;
    }
    return QString();
}

AgentTone agentStatusColor(SubagentRun::Status status)
{
    // The status alone gives no sign of staleness, so AgentTone::silent never comes from here;
    // silentDot tells that case.
    switch (status) {
    case SubagentRun::Status::running: return AgentTone::ok;
    case SubagentRun::Status::background: return AgentTone::accent;
    case SubagentRun::Status::done: return AgentTone::doneGrey;
    case SubagentRun::Status::failed: return AgentTone::danger;
    case SubagentRun::Status::stopped: return AgentTone::orange;
    }
    return AgentTone::doneGrey;
}

bool AgentCard::silentDot(const SubagentRun& run, const QDateTime& now)
{
    return run.isStale(now);
}

bool AgentCard::pulses(const SubagentRun& run, const QDateTime& now)
{
    return !silentDot(run, now) && run.isOpen();
}

QString AgentCard::typeText(const SubagentRun& run)
{
    return run.agentType.value_or(QString());
}

QString AgentCard::activityLine(const SubagentRun& run, const QDateTime& now)
{
    if (!run.isActive(now))
        return QString();
    if (run.summary)
        return *run.summary;
    if (run.lastTool)
        return u"сейчас: "_s + *run.lastTool;
    return QString();
}

bool AgentCard::statusInDanger(const SubagentRun& run)
{
    return run.status == SubagentRun::Status::failed;
}

bool AgentCard::accentBorder(const SubagentRun& run, const QDateTime& now)
{
    return run.isActive(now);
}

QString AgentCard::helpText()
{
    return u"Открыть ленту агента"_s;
}

} // namespace zuvex
