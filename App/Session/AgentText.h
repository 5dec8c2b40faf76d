#pragma once

#include "ZuvexCore/Live/SubagentRun.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace zuvex {

//! Seconds of work as "5 с", "3 мин 5 с" or "2 ч 7 мин".
QString agentDurationText(double seconds);
//! "999 токенов", "1 тыс. токенов", "12,5 тыс. токенов".
QString tokenCountText(qint64 count);
//! "1 шаг", "3 шага", "5 шагов".
QString stepCountText(qint64 count);
//! The figure line of a run at `now`, or "подробностей нет".
QString agentMetaText(const SubagentRun& run, const QDateTime& now);
//! The status word of a run, "нет вестей" once it is stale.
QString agentStatusWord(const SubagentRun& run, const QDateTime& now);

//! The colour a status dot takes; the painters map it to the theme.
enum class AgentTone { ok, accent, doneGrey, danger, orange, silent };
AgentTone agentStatusColor(SubagentRun::Status status);

//! What the agent card shows of a run at a given time.
struct AgentCard
{
    static constexpr qint64 liveTickMs = 1000;

    //! The dot is the quiet grey one.
    static bool silentDot(const SubagentRun& run, const QDateTime& now);
    static bool pulses(const SubagentRun& run, const QDateTime& now);
    //! The type capsule's text; empty when the capsule is not drawn.
    static QString typeText(const SubagentRun& run);
    //! The third line: the summary, else "сейчас: " and the last tool, only while active.
    static QString activityLine(const SubagentRun& run, const QDateTime& now);
    static bool statusInDanger(const SubagentRun& run);
    //! The border is the accent while the run is active.
    static bool accentBorder(const SubagentRun& run, const QDateTime& now);
    static QString helpText();
};

} // namespace zuvex
