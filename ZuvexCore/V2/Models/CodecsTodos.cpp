// The V2 codecs of the todos and decisions, compiled once here.

#include "ZuvexCore/V2/Models/Codecs.h"

ZUVEX_JSON_RECORD_CODEC(zuvex::V2::Decision)
ZUVEX_JSON_RECORD_CODEC(zuvex::V2::DecisionAnswerRequest)
ZUVEX_JSON_RECORD_CODEC(zuvex::V2::DecisionListResponse)
ZUVEX_JSON_RECORD_CODEC(zuvex::V2::Todo)
ZUVEX_JSON_RECORD_CODEC(zuvex::V2::TodoCreateRequest)
ZUVEX_JSON_RECORD_CODEC(zuvex::V2::TodoCreateRequest::Source)
ZUVEX_JSON_RECORD_CODEC(zuvex::V2::TodoListResponse)
ZUVEX_JSON_RECORD_CODEC(zuvex::V2::TodoMoveRequest)
ZUVEX_JSON_RECORD_CODEC(zuvex::V2::TodoSettings)
ZUVEX_JSON_RECORD_CODEC(zuvex::V2::TodoSource)
