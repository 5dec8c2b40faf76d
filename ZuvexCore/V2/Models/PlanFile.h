#pragma once

#include "ZuvexCore/Support/Json.h"

#include <QString>

#include <optional>

namespace zuvex::V2 {

//! A file that a planned task concerns.
struct PlanFile
{
    QString name;
    std::optional<QString> dir;

    bool operator==(const PlanFile&) const = default;
};
BOOST_DESCRIBE_STRUCT(PlanFile, (), (name, dir))

} // namespace zuvex::V2
