#pragma once

#include "ZuvexCore/Support/Json.h"

#include <QString>

#include <optional>

namespace zuvex::V2 {

//! The body of adding one rule to a project.
struct AddRuleRequest
{
    QString text;
    std::optional<QString> section; // absent leaves the choice to the console

    bool operator==(const AddRuleRequest&) const = default;
};
BOOST_DESCRIBE_STRUCT(AddRuleRequest, (), (text, section))

} // namespace zuvex::V2
