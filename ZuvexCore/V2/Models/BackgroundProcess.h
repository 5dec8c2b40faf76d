#pragma once

#include "ZuvexCore/V2/Models/BackgroundStatus.h"

#include <QList>
#include <QString>

#include <optional>

namespace zuvex::V2 {

//! One background process of a project: a scheduled job, a service or an agent run.
struct BackgroundProcess
{
    enum class Kind { timer, service, agents, cron, claude, unknown };
    ZUVEX_V2_NESTED_ENUM(Kind, timer, service, agents, cron, claude, unknown)

    //! Where the process stands among the console's machines.
    struct Node
    {
        enum class Role { primary, standby, unknown };
        ZUVEX_V2_NESTED_ENUM(Role, primary, standby, unknown)

        Role role = Role::unknown;
        bool singleton = false; // runs on one machine at a time
        bool offOnPurpose = false;
    };

    //! The latest commit tied to a process.
    struct Commit
    {
        QString hash;
        QString subject;
        QString at;
    };

    QString id;
    QString projectId;
    QString title;
    BackgroundStatus status = BackgroundStatus::unknown;
    QString scheduleText;
    QString description;
    double costPercent = 0;
    std::optional<qint64> runs;
    QString result;
    QList<std::optional<double>> days; // one per day; absent for a day without a value
    std::optional<QString> warning;
    std::optional<double> budgetPercent;
    std::optional<Kind> kind;
    std::optional<QList<QString>> units;
    std::optional<Node> node;
    std::optional<QString> lastRunAt;
    std::optional<QString> nextRunAt;
    std::optional<QList<QString>> logTail;
    std::optional<Commit> lastCommit;
    std::optional<bool> canPause;
    std::optional<QString> actionBlockedReason;
    std::optional<QString> pausedAt; // absent once it runs again
    std::optional<bool> usesModel;
};
BOOST_DESCRIBE_STRUCT(BackgroundProcess, (),
                      (id, projectId, title, status, scheduleText, description, costPercent, runs, result, days,
                       warning, budgetPercent, kind, units, node, lastRunAt, nextRunAt, logTail, lastCommit,
                       canPause, actionBlockedReason, pausedAt, usesModel))
BOOST_DESCRIBE_STRUCT(BackgroundProcess::Node, (), (role, singleton, offOnPurpose))
BOOST_DESCRIBE_STRUCT(BackgroundProcess::Commit, (), (hash, subject, at))

} // namespace zuvex::V2
