// The V2 codecs of the projects and their rules, compiled once here.

#include "ZuvexCore/V2/Models/Codecs.h"

ZUVEX_V2_RECORDS_PROJECTS(ZUVEX_JSON_RECORD_CODEC)
