#pragma once

#include "ZuvexCore/V2/Models/V2Record.h"

#include <QString>

#include <optional>

namespace zuvex::V2 {

//! One fact of the agent's memory about a project.
struct MemoryFact
{
    QString id;
    QString title;
    QString description;
    QString updatedAt;
    std::optional<QString> type; // free text
    std::optional<QString> body;
    std::optional<bool> needsCheck;
    std::optional<QString> checkReason;
};
BOOST_DESCRIBE_STRUCT(MemoryFact, (), (id, title, description, updatedAt, type, body, needsCheck, checkReason))

} // namespace zuvex::V2
