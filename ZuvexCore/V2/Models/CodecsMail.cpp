// The V2 codecs of the mail, compiled once here.

#include "ZuvexCore/V2/Models/Codecs.h"

ZUVEX_V2_RECORDS_MAIL(ZUVEX_JSON_RECORD_CODEC)
