#pragma once

#include "ZuvexCore/V2/Models/V2Record.h"

#include <QString>

#include <optional>

namespace zuvex::V2 {

//! The body of adding one rule to a project.
struct AddRuleRequest
{
    QString text;
    std::optional<QString> section; // absent leaves the choice to the console
};
BOOST_DESCRIBE_STRUCT(AddRuleRequest, (), (text, section))

} // namespace zuvex::V2
