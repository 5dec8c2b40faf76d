#pragma once

#include "ZuvexCore/Support/Json.h"

#include <array>

namespace zuvex {

//! What a chat's agent is doing. An unknown wire text reads as idle.
enum class SessionState { idle, running, waitingPermission, error };

inline constexpr std::array<SessionState, 4> allSessionStates = {SessionState::idle, SessionState::running,
                                                                 SessionState::waitingPermission, SessionState::error};

template<>
struct JsonEnum<SessionState>
{
    static constexpr JsonEnumCase<SessionState> cases[] = {
        {SessionState::idle, "idle"},
        {SessionState::running, "running"},
        {SessionState::waitingPermission, "waiting_permission"},
        {SessionState::error, "error"},
    };
    static constexpr SessionState fallback = SessionState::idle;
};

} // namespace zuvex
