#pragma once

#include "ZuvexCore/Support/Json.h"

namespace zuvex {

//! The class of a tool an agent calls. Decoding is strict: an unknown text fails.
enum class ToolKind { read, write, edit, bash, search, todo, web, task, mcp, other };

template<>
struct JsonEnum<ToolKind>
{
    static constexpr JsonEnumCase<ToolKind> cases[] = {
        {ToolKind::read, "read"},     {ToolKind::write, "write"}, {ToolKind::edit, "edit"}, {ToolKind::bash, "bash"},
        {ToolKind::search, "search"}, {ToolKind::todo, "todo"},   {ToolKind::web, "web"},   {ToolKind::task, "task"},
        {ToolKind::mcp, "mcp"},       {ToolKind::other, "other"},
    };
};

} // namespace zuvex
