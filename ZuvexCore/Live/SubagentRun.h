#pragma once

#include "ZuvexCore/Support/Json.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace zuvex {

//! One sub-agent that an "Agent" or "Task" tool call started.
struct SubagentRun
{
    enum class Status { running, background, done, failed, stopped };

    //! A run without any sign of life for longer than this (seconds) counts as stale.
    static constexpr qint64 staleAfter = 3600;

    QString id; //!< tool-use id of the starting call
    std::optional<QString> parentId; //!< tool-use id of the sub-agent that started this one
    qint64 depth = 0;
    QString title;
    std::optional<QString> agentType;
    QString prompt;
    Status status = Status::running;
    QDateTime startedAt;
    std::optional<QDateTime> finishedAt;
    QDateTime lastActivity;
    std::optional<qint64> tokens;
    std::optional<qint64> toolUses;
    std::optional<double> durationMs;
    std::optional<QString> lastTool;
    std::optional<QString> summary;
    std::optional<QString> model;
    qint64 steps = 0; //!< rows the sub-agent produced: text, thinking and tool calls
    std::optional<QString> report; //!< the final report or the failure text

    bool isOpen() const { return status == Status::running || status == Status::background; }
    bool isStale(const QDateTime& now) const;
    bool isActive(const QDateTime& now) const;
    //! Seconds of work: the reported duration once the run is over, else measured from its dates.
    double elapsed(const QDateTime& now) const;

    //! The status a task status word of a progress report stands for.
    static std::optional<Status> statusFromTaskStatus(const QString& taskStatus);

    bool operator==(const SubagentRun&) const = default;
};
BOOST_DESCRIBE_STRUCT(SubagentRun, (),
                      (id, parentId, depth, title, agentType, prompt, status, startedAt, finishedAt, lastActivity, tokens,
                       toolUses, durationMs, lastTool, summary, model, steps, report))

//! True for the tool names that start a sub-agent, "Agent" and "Task" (case counts).
bool isAgentTool(const QString& name);

//! The report kept for a finished run: the output without its trailing "agentId:" block.
QString subagentReport(const QString& output);

template<>
struct JsonEnum<SubagentRun::Status>
{
    static constexpr JsonEnumCase<SubagentRun::Status> cases[] = {
        {SubagentRun::Status::running, "running"}, {SubagentRun::Status::background, "background"},
        {SubagentRun::Status::done, "done"},       {SubagentRun::Status::failed, "failed"},
        {SubagentRun::Status::stopped, "stopped"},
    };
};

} // namespace zuvex
