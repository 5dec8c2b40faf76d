// The V2 codecs of files, custom sections, access, payments and the demo fixtures, compiled once here.

#include "ZuvexCore/V2/Models/Codecs.h"

ZUVEX_V2_RECORDS_PERSONAL(ZUVEX_JSON_RECORD_CODEC)
