#pragma once

#include "ZuvexCore/Support/Json.h"

#include <QString>

#include <optional>

namespace zuvex::V2 {

//! One answer offered by a clarifying question; without a project it names no existing one.
struct DispatchOption
{
    std::optional<QString> projectId = {};
    QString label;

    bool operator==(const DispatchOption&) const = default;
};
BOOST_DESCRIBE_STRUCT(DispatchOption, (), (projectId, label))

} // namespace zuvex::V2
