#pragma once

#include "ZuvexCore/V2/Models/V2Enum.h"

namespace zuvex::V2 {

//! A kind of content counted in a session's transcript.
enum class BreakdownKind {
    toolCalls,
    ownerMessages,
    commandOutput,
    agentReplies,
    images,
    readsAndSubagents,
    attachments,
    summary,
    base,
    unknown
};
ZUVEX_V2_ENUM(BreakdownKind, toolCalls, ownerMessages, commandOutput, agentReplies, images, readsAndSubagents,
              attachments, summary, base, unknown)

} // namespace zuvex::V2
