// The V2 codecs of the sessions: memory, moves, splits, breakdowns and clean-up, compiled once here.

#include "ZuvexCore/V2/Models/Codecs.h"

ZUVEX_V2_RECORDS_SESSIONS(ZUVEX_JSON_RECORD_CODEC)
