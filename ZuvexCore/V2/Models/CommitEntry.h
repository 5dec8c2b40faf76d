#pragma once

#include "ZuvexCore/V2/Models/V2Record.h"

#include <QString>

#include <optional>

namespace zuvex::V2 {

//! One commit of a project's history.
struct CommitEntry
{
    QString date;
    QString subject;
    std::optional<QString> hash;
    std::optional<QString> featureId;
};
BOOST_DESCRIBE_STRUCT(CommitEntry, (), (date, subject, hash, featureId))

} // namespace zuvex::V2
