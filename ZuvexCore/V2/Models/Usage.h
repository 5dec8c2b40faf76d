#pragma once

#include "ZuvexCore/V2/Models/Subscription.h"
#include "ZuvexCore/V2/Models/UsageDay.h"
#include "ZuvexCore/V2/Models/UsageProject.h"
#include "ZuvexCore/V2/Models/UsageRule.h"
#include "ZuvexCore/V2/Models/UsageWeek.h"

#include <QList>

namespace zuvex::V2 {

//! The usage overview: the week, the subscriptions, the days, the projects and the owner's rules.
struct Usage
{
    UsageWeek week;
    QList<Subscription> subscriptions;
    QList<UsageDay> days;
    QList<UsageProject> projects;
    QList<UsageRule> rules;
};
BOOST_DESCRIBE_STRUCT(Usage, (), (week, subscriptions, days, projects, rules))

} // namespace zuvex::V2
