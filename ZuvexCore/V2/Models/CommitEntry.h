#pragma once

#include "ZuvexCore/Support/Json.h"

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

    bool operator==(const CommitEntry&) const = default;
};
BOOST_DESCRIBE_STRUCT(CommitEntry, (), (date, subject, hash, featureId))

} // namespace zuvex::V2
