#pragma once

#include "ZuvexCore/V2/Models/V2Record.h"

#include <QString>

#include <optional>

namespace zuvex::V2 {

//! A file that a planned task concerns.
struct PlanFile
{
    QString name;
    std::optional<QString> dir;
};
BOOST_DESCRIBE_STRUCT(PlanFile, (), (name, dir))

} // namespace zuvex::V2
