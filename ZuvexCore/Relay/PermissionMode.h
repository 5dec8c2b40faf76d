#pragma once

#include "ZuvexCore/Support/Json.h"

#include <QString>

#include <array>

namespace zuvex {

//! How freely the agent of a chat may act. An unknown wire text reads as dontAsk, the most
//! permissive mode: what the core sends back is only ever a mode the user picked.
enum class PermissionMode { dontAsk, default_, acceptEdits, plan };

inline constexpr std::array<PermissionMode, 4> allPermissionModes = {PermissionMode::dontAsk, PermissionMode::default_,
                                                                     PermissionMode::acceptEdits, PermissionMode::plan};

//! The mode's label for the user.
QString title(PermissionMode mode);

template<>
struct JsonEnum<PermissionMode>
{
    static constexpr JsonEnumCase<PermissionMode> cases[] = {
        {PermissionMode::dontAsk, "dontAsk"},
        {PermissionMode::default_, "default"},
        {PermissionMode::acceptEdits, "acceptEdits"},
        {PermissionMode::plan, "plan"},
    };
    static constexpr PermissionMode fallback = PermissionMode::dontAsk;
};

} // namespace zuvex
