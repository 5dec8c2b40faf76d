#pragma once

#include "ZuvexCore/Cabinet/RunReport.h"
#include "ZuvexCore/Cabinet/Schedule.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace zuvex {

class RelayAPI;

//! The calls of scheduled agent runs and the reports they leave.
class ScheduleAPI
{
public:
    ScheduleAPI() = delete;

    static QCoro::Task<QList<Schedule>> schedules(RelayAPI& api);
    //! A daily schedule at `time` (09:00 when none) or one every `minutes` (60 when none).
    static QCoro::Task<void> addSchedule(RelayAPI& api, QString project, QString prompt, bool daily,
                                         std::optional<QString> time, std::optional<qint64> minutes);
    static QCoro::Task<void> setSchedule(RelayAPI& api, QString id, bool enabled);
    static QCoro::Task<void> removeSchedule(RelayAPI& api, QString id);
    static QCoro::Task<QList<RunReport>> reports(RelayAPI& api, qint64 limit);
    static QCoro::Task<RunReport> report(RelayAPI& api, QString id);
};

} // namespace zuvex
