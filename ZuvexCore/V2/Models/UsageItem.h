/*
 * Carries one labelled share of usage with an optional link, which equality and hashing follow
 * field by field.
 */
#pragma once

#include "ZuvexCore/V2/Models/ScreenLink.h"
#include "ZuvexCore/V2/Models/V2Enum.h"

#include <QString>

#include <optional>

namespace zuvex::V2 {

//! One consumer of usage inside a project.
struct UsageItem
{
    enum class Kind { session, background, other, unknown };
    // `unknown` must stay last, or the static_assert in JsonEnum fails.
    ZUVEX_V2_NESTED_ENUM(Kind, session, background, other, unknown)

    QString label;
    Kind kind = Kind::unknown;
    double percent = 0;
    std::optional<ScreenLink> link = {};
};
BOOST_DESCRIBE_STRUCT(UsageItem, (), (label, kind, percent, link))

} // namespace zuvex::V2
