// The V2 codecs of notifications, usage and background work, compiled once here.

#include "ZuvexCore/V2/Models/Codecs.h"

ZUVEX_V2_RECORDS_ACTIVITY(ZUVEX_JSON_RECORD_CODEC)
