// The V2 codecs of the todos and decisions, compiled once here.

#include "ZuvexCore/V2/Models/Codecs.h"

ZUVEX_V2_RECORDS_TODOS(ZUVEX_JSON_RECORD_CODEC)
