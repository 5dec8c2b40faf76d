#pragma once

#include "ZuvexCore/V2/Models/ProjectRules.h"

namespace zuvex::V2 {

//! A project's whole rules after a rule was added.
struct AddRuleResponse
{
    ProjectRules rules;
};
BOOST_DESCRIBE_STRUCT(AddRuleResponse, (), (rules))

} // namespace zuvex::V2
