// The V2 codecs of the features, their tasks, plans and checks, compiled once here.

#include "ZuvexCore/V2/Models/Codecs.h"

ZUVEX_JSON_RECORD_CODEC(zuvex::V2::AttachTaskRequest)
ZUVEX_JSON_RECORD_CODEC(zuvex::V2::CheckRemarkRequest)
ZUVEX_JSON_RECORD_CODEC(zuvex::V2::CheckVerdictRequest)
ZUVEX_JSON_RECORD_CODEC(zuvex::V2::Feature)
ZUVEX_JSON_RECORD_CODEC(zuvex::V2::FeatureCard)
ZUVEX_JSON_RECORD_CODEC(zuvex::V2::FeatureCardPatch)
ZUVEX_JSON_RECORD_CODEC(zuvex::V2::FeatureCheck)
ZUVEX_JSON_RECORD_CODEC(zuvex::V2::FeatureCreateRequest)
ZUVEX_JSON_RECORD_CODEC(zuvex::V2::FeatureListResponse)
ZUVEX_JSON_RECORD_CODEC(zuvex::V2::FeatureMessage)
ZUVEX_JSON_RECORD_CODEC(zuvex::V2::FeatureMessageRequest)
ZUVEX_JSON_RECORD_CODEC(zuvex::V2::FeaturePatchRequest)
ZUVEX_JSON_RECORD_CODEC(zuvex::V2::FeatureTask)
ZUVEX_JSON_RECORD_CODEC(zuvex::V2::PlanFile)
ZUVEX_JSON_RECORD_CODEC(zuvex::V2::PlanItemStartRequest)
ZUVEX_JSON_RECORD_CODEC(zuvex::V2::PlanSaveRequest)
ZUVEX_JSON_RECORD_CODEC(zuvex::V2::PlannedTask)
ZUVEX_JSON_RECORD_CODEC(zuvex::V2::TaskPatchRequest)
ZUVEX_JSON_RECORD_CODEC(zuvex::V2::TaskPlan)
