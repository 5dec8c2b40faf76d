/*
 * Maps the kinds of session event to their wire texts through a table that the JSON code picks up
 * by specialising JsonEnum.
 */
#pragma once

#include "ZuvexCore/Support/Json.h"

namespace zuvex {

//! The type of a session event. An unknown wire text reads as unknown.
enum class RelayEventType {
    user,
    text,
    thinking,
    toolUse,
    toolResult,
    permissionRequest,
    permissionDecision,
    question,
    taskProgress,
    result,
    error,
    raw,
    unknown,
};

template<>
struct JsonEnum<RelayEventType>
{
    // Each enumerator needs a row here, and the compiler does not notice a missing one. The texts
    // use underscores where the code uses capitals, so toolUse stands as "tool_use".
    static constexpr JsonEnumCase<RelayEventType> cases[] = {
        {RelayEventType::user, "user"},
        {RelayEventType::text, "text"},
        {RelayEventType::thinking, "thinking"},
        {RelayEventType::toolUse, "tool_use"},
        {RelayEventType::toolResult, "tool_result"},
        {RelayEventType::permissionRequest, "permission_request"},
        {RelayEventType::permissionDecision, "permission_decision"},
        {RelayEventType::question, "question"},
        {RelayEventType::taskProgress, "task_progress"},
        {RelayEventType::result, "result"},
        {RelayEventType::error, "error"},
        {RelayEventType::raw, "raw"},
        {RelayEventType::unknown, "unknown"},
    };
    // A sender's literal "unknown" and a text not in the table both end as this value, so the
    // original text cannot be recovered from it.
    static constexpr RelayEventType fallback = RelayEventType::unknown;
};

} // namespace zuvex
