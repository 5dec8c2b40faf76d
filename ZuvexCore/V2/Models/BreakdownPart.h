#pragma once

#include "ZuvexCore/V2/Models/BreakdownKind.h"

#include <QString>

#include <optional>

namespace zuvex::V2 {

//! The tokens of one kind of content, in thousands.
struct BreakdownPart
{
    BreakdownKind kind = BreakdownKind::unknown;
    QString title;
    std::optional<QString> note;
    double tokensK = 0;
    qint64 count = 0;
};
BOOST_DESCRIBE_STRUCT(BreakdownPart, (), (kind, title, note, tokensK, count))

} // namespace zuvex::V2
