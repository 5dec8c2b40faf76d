/*
 * Judges from a run's status and dates whether it is still working and how long it took, and reads
 * status words and reports out of tool output.
 */
#include "ZuvexCore/Live/SubagentRun.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace zuvex {

bool SubagentRun::isStale(const QDateTime& now) const
{
    if (!isOpen())
        return false;
    // Milliseconds, so that 3600.5 seconds of silence is already stale.
    return lastActivity.msecsTo(now) > staleAfter * 1000;
}

bool SubagentRun::isActive(const QDateTime& now) const
{
    return isOpen() && !isStale(now);
}

double SubagentRun::elapsed(const QDateTime& now) const
{
    const bool over = !isOpen() || isStale(now);
    if (durationMs && over)
        return *durationMs / 1000.0;
    // With neither duration nor end given, a stale run is measured to its last sign of life:
    // started 10:00, last active 10:05, asked at 12:00, it gives 300 seconds.
    const QDateTime end = finishedAt ? *finishedAt : over ? lastActivity : now;
    if (!end.isValid() || !startedAt.isValid())
        return 0;
    const double seconds = double(startedAt.msecsTo(end)) / 1000.0;
    return std::isnan(seconds) || seconds < 0 ? 0 : seconds;
}

std::optional<SubagentRun::Status> SubagentRun::statusFromTaskStatus(const QString& taskStatus)
{
    if (taskStatus == "completed"_L1)
        return Status::done;
    if (taskStatus == "failed"_L1)
        return Status::failed;
    if (taskStatus == "stopped"_L1 || taskStatus == "killed"_L1)
        return Status::stopped;
    return std::nullopt;
}

bool isAgentTool(const QString& name)
{
    return name == "Agent"_L1 || name == "Task"_L1;
}

QString subagentReport(const QString& output)
{
    // The last marker counts, so earlier mentions stay. "Done.\n\nagentId: x" gives "Done.", while
    // output without a marker comes back untrimmed.
    const qsizetype marker = output.lastIndexOf("\nagentId:"_L1);
    if (marker < 0)
        return output;
    return output.left(marker).trimmed();
}

} // namespace zuvex
