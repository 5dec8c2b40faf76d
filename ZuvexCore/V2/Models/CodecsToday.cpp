// The V2 codecs of the start page, the console's capabilities and the hub, compiled once here.

#include "ZuvexCore/V2/Models/Codecs.h"

ZUVEX_V2_RECORDS_TODAY(ZUVEX_JSON_RECORD_CODEC)
