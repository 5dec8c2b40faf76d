// The V2 codecs of the features, their tasks, plans and checks, compiled once here.

#include "ZuvexCore/V2/Models/Codecs.h"

ZUVEX_V2_RECORDS_FEATURES(ZUVEX_JSON_RECORD_CODEC)
