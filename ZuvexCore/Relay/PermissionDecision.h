#pragma once

#include "ZuvexCore/Support/Json.h"

namespace zuvex {

//! The answer to a permission request. Decoding is strict.
enum class PermissionDecision { allow, deny, allowAlways };

template<>
struct JsonEnum<PermissionDecision>
{
    static constexpr JsonEnumCase<PermissionDecision> cases[] = {
        {PermissionDecision::allow, "allow"},
        {PermissionDecision::deny, "deny"},
        {PermissionDecision::allowAlways, "allow_always"},
    };
};

} // namespace zuvex
