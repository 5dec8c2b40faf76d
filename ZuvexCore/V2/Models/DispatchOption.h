#pragma once

#include "ZuvexCore/V2/Models/V2Record.h"

#include <QString>

#include <optional>

namespace zuvex::V2 {

//! One answer offered by a clarifying question; without a project it names no existing one.
struct DispatchOption
{
    std::optional<QString> projectId = {};
    QString label;
};
BOOST_DESCRIBE_STRUCT(DispatchOption, (), (projectId, label))

} // namespace zuvex::V2
