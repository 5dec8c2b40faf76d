#pragma once

#include "ZuvexCore/V2/Models/V2Record.h"

#include <QList>
#include <QString>

#include <optional>

namespace zuvex::V2 {

//! One topic of conversation in a session; split items name topics by `id`.
struct BreakdownTopic
{
    QString id;
    QString title;
    double tokensK = 0;
    qint64 turns = 0;
    QList<QString> files;
    std::optional<QString> startedAt;
    std::optional<QString> endedAt;
};
BOOST_DESCRIBE_STRUCT(BreakdownTopic, (), (id, title, tokensK, turns, files, startedAt, endedAt))

} // namespace zuvex::V2
