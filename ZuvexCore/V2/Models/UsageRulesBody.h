#pragma once

#include "ZuvexCore/V2/Models/UsageRule.h"

#include <QList>

namespace zuvex::V2 {

//! The complete list of usage rules: the answer of reading and saving them, and the saved body.
struct UsageRulesBody
{
    QList<UsageRule> rules;
};
BOOST_DESCRIBE_STRUCT(UsageRulesBody, (), (rules))

} // namespace zuvex::V2
