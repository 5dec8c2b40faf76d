#pragma once

#include "ZuvexCore/Relay/ToolKind.h"
#include "ZuvexCore/Support/Json.h"

#include <QString>

namespace zuvex {

//! How a tool call is titled in the feed.
struct ToolDisplay
{
    ToolKind kind = ToolKind::other;
    QString title;
    QString subtitle;

    bool operator==(const ToolDisplay&) const = default;
};
BOOST_DESCRIBE_STRUCT(ToolDisplay, (), (kind, title, subtitle))

} // namespace zuvex
