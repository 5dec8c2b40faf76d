// The V2 codecs of the dispatch, compiled once here.

#include "ZuvexCore/V2/Models/Codecs.h"

ZUVEX_V2_RECORDS_DISPATCH(ZUVEX_JSON_RECORD_CODEC)
