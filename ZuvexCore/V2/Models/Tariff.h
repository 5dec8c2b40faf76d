/*
 * Pairs a plan's texts with an enum `id`, so a wire text it does not know decodes to `unknown`.
 */
#pragma once

#include "ZuvexCore/V2/Models/V2Enum.h"

#include <QString>

namespace zuvex::V2 {

//! The owner's plan.
struct Tariff
{
    enum class Kind { personal, sandbox, unknown };
    ZUVEX_V2_NESTED_ENUM(Kind, personal, sandbox, unknown)

    Kind id = Kind::unknown;
    QString title;
    QString subtitle;
};
BOOST_DESCRIBE_STRUCT(Tariff, (), (id, title, subtitle))

} // namespace zuvex::V2
