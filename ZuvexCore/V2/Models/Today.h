#pragma once

#include "ZuvexCore/V2/Models/RunningTask.h"
#include "ZuvexCore/V2/Models/UsageWeek.h"
#include "ZuvexCore/V2/Models/WaitingItem.h"

#include <QList>
#include <QString>

#include <optional>

namespace zuvex::V2 {

//! The today summary. Its counts are the console's, never derived from the lists.
struct Today
{
    //! The to-do shelf in numbers.
    struct Shelf
    {
        qint64 total = 0;
        qint64 waitingForOwner = 0;
        qint64 abandoned = 0;
        std::optional<QString> oldestCreatedAt = {};
    };

    //! Background processes counted by state.
    struct BackgroundCounts
    {
        qint64 running = 0;
        qint64 sleeping = 0;
        qint64 paused = 0;
        qint64 broken = 0;
    };

    QString generatedAt;
    QList<WaitingItem> waiting;
    QList<RunningTask> running;
    Shelf shelf;
    BackgroundCounts background;
    UsageWeek week;
};
BOOST_DESCRIBE_STRUCT(Today, (), (generatedAt, waiting, running, shelf, background, week))
BOOST_DESCRIBE_STRUCT(Today::Shelf, (), (total, waitingForOwner, abandoned, oldestCreatedAt))
BOOST_DESCRIBE_STRUCT(Today::BackgroundCounts, (), (running, sleeping, paused, broken))

} // namespace zuvex::V2
