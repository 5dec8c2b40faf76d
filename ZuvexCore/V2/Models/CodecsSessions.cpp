// The V2 codecs of the sessions: memory, moves, splits, breakdowns and clean-up, compiled once here.

#include "ZuvexCore/V2/Models/Codecs.h"

ZUVEX_JSON_RECORD_CODEC(zuvex::V2::BreakdownFile)
ZUVEX_JSON_RECORD_CODEC(zuvex::V2::BreakdownPart)
ZUVEX_JSON_RECORD_CODEC(zuvex::V2::BreakdownTopic)
ZUVEX_JSON_RECORD_CODEC(zuvex::V2::CleanupApplyResponse)
ZUVEX_JSON_RECORD_CODEC(zuvex::V2::CleanupResponse)
ZUVEX_JSON_RECORD_CODEC(zuvex::V2::CleanupSuggestion)
ZUVEX_JSON_RECORD_CODEC(zuvex::V2::MemoryFact)
ZUVEX_JSON_RECORD_CODEC(zuvex::V2::MemoryListResponse)
ZUVEX_JSON_RECORD_CODEC(zuvex::V2::MoveTarget)
ZUVEX_JSON_RECORD_CODEC(zuvex::V2::SessionBreakdown)
ZUVEX_JSON_RECORD_CODEC(zuvex::V2::SessionMemory)
ZUVEX_JSON_RECORD_CODEC(zuvex::V2::SessionMove)
ZUVEX_JSON_RECORD_CODEC(zuvex::V2::SplitApplyRequest)
ZUVEX_JSON_RECORD_CODEC(zuvex::V2::SplitApplyRequest::Item)
ZUVEX_JSON_RECORD_CODEC(zuvex::V2::SplitItem)
ZUVEX_JSON_RECORD_CODEC(zuvex::V2::SplitProposal)
