#pragma once

#include "ZuvexCore/V2/Models/V2Enum.h"

#include <QString>

#include <optional>

namespace zuvex::V2 {

//! One usage rule of the owner: what it watches, its threshold and its action. Built from its
//! first eight fields, it leaves the console's `exceeded` and `current` absent.
struct UsageRule
{
    enum class Scope { project, background, session, subscription, day, unknown };
    ZUVEX_V2_NESTED_ENUM(Scope, project, background, session, subscription, day, unknown)
    enum class Action { push, pushAndPause, move, mail, unknown };
    ZUVEX_V2_NESTED_ENUM(Action, push, pushAndPause, move, mail, unknown)

    QString id;
    QString title;
    QString subtitle;
    bool enabled = false;
    Scope scope = Scope::unknown;
    Action action = Action::unknown;
    std::optional<double> threshold = {};
    std::optional<QString> target = {};
    std::optional<bool> exceeded = {};
    std::optional<double> current = {};
};
BOOST_DESCRIBE_STRUCT(UsageRule, (),
                      (id, title, subtitle, enabled, scope, action, threshold, target, exceeded, current))

} // namespace zuvex::V2
