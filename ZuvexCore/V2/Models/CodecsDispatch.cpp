// The V2 codecs of the dispatch, compiled once here.

#include "ZuvexCore/V2/Models/Codecs.h"

ZUVEX_JSON_RECORD_CODEC(zuvex::V2::DispatchClarify)
ZUVEX_JSON_RECORD_CODEC(zuvex::V2::DispatchConfirmResponse)
ZUVEX_JSON_RECORD_CODEC(zuvex::V2::DispatchCorrection)
ZUVEX_JSON_RECORD_CODEC(zuvex::V2::DispatchItem)
ZUVEX_JSON_RECORD_CODEC(zuvex::V2::DispatchOption)
ZUVEX_JSON_RECORD_CODEC(zuvex::V2::DispatchRecentItem)
ZUVEX_JSON_RECORD_CODEC(zuvex::V2::DispatchRecentResponse)
ZUVEX_JSON_RECORD_CODEC(zuvex::V2::DispatchRequest)
ZUVEX_JSON_RECORD_CODEC(zuvex::V2::DispatchResult)
ZUVEX_JSON_RECORD_CODEC(zuvex::V2::UploadedFile)
