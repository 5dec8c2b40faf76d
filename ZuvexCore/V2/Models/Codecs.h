#pragma once

// What the files that compile the V2 codecs share: every V2 record, and the codec of each one
// declared as compiled in one of them (V2/Models/Codecs*.cpp), so that none of them compiles the
// codecs of the records it holds once more. A record missing from every one of them fails to link.

#include "ZuvexCore/Support/JsonRecordCodec.h"
#include "ZuvexCore/V2/Models/APIError.h"
#include "ZuvexCore/V2/Models/AccessEntry.h"
#include "ZuvexCore/V2/Models/AccessFile.h"
#include "ZuvexCore/V2/Models/AccessResponse.h"
#include "ZuvexCore/V2/Models/AddRuleRequest.h"
#include "ZuvexCore/V2/Models/AddRuleResponse.h"
#include "ZuvexCore/V2/Models/AttachTaskRequest.h"
#include "ZuvexCore/V2/Models/BackgroundActionResponse.h"
#include "ZuvexCore/V2/Models/BackgroundListResponse.h"
#include "ZuvexCore/V2/Models/BackgroundProcess.h"
#include "ZuvexCore/V2/Models/BreakdownFile.h"
#include "ZuvexCore/V2/Models/BreakdownPart.h"
#include "ZuvexCore/V2/Models/BreakdownTopic.h"
#include "ZuvexCore/V2/Models/Capabilities.h"
#include "ZuvexCore/V2/Models/ChatSummary.h"
#include "ZuvexCore/V2/Models/CheckRemarkRequest.h"
#include "ZuvexCore/V2/Models/CheckVerdictRequest.h"
#include "ZuvexCore/V2/Models/CleanupApplyResponse.h"
#include "ZuvexCore/V2/Models/CleanupResponse.h"
#include "ZuvexCore/V2/Models/CleanupSuggestion.h"
#include "ZuvexCore/V2/Models/CloudEntry.h"
#include "ZuvexCore/V2/Models/CloudFolderResponse.h"
#include "ZuvexCore/V2/Models/CloudSearchResponse.h"
#include "ZuvexCore/V2/Models/CommitEntry.h"
#include "ZuvexCore/V2/Models/CustomSection.h"
#include "ZuvexCore/V2/Models/CustomSectionData.h"
#include "ZuvexCore/V2/Models/CustomSectionGroup.h"
#include "ZuvexCore/V2/Models/CustomSectionListResponse.h"
#include "ZuvexCore/V2/Models/CustomSectionRow.h"
#include "ZuvexCore/V2/Models/Decision.h"
#include "ZuvexCore/V2/Models/DecisionAnswerRequest.h"
#include "ZuvexCore/V2/Models/DecisionListResponse.h"
#include "ZuvexCore/V2/Models/DeviceRegistration.h"
#include "ZuvexCore/V2/Models/DirectionRenameRequest.h"
#include "ZuvexCore/V2/Models/DirectionsBody.h"
#include "ZuvexCore/V2/Models/DispatchClarify.h"
#include "ZuvexCore/V2/Models/DispatchConfirmResponse.h"
#include "ZuvexCore/V2/Models/DispatchCorrection.h"
#include "ZuvexCore/V2/Models/DispatchItem.h"
#include "ZuvexCore/V2/Models/DispatchOption.h"
#include "ZuvexCore/V2/Models/DispatchRecentItem.h"
#include "ZuvexCore/V2/Models/DispatchRecentResponse.h"
#include "ZuvexCore/V2/Models/DispatchRequest.h"
#include "ZuvexCore/V2/Models/DispatchResult.h"
#include "ZuvexCore/V2/Models/Feature.h"
#include "ZuvexCore/V2/Models/FeatureCard.h"
#include "ZuvexCore/V2/Models/FeatureCardPatch.h"
#include "ZuvexCore/V2/Models/FeatureCheck.h"
#include "ZuvexCore/V2/Models/FeatureCreateRequest.h"
#include "ZuvexCore/V2/Models/FeatureListResponse.h"
#include "ZuvexCore/V2/Models/FeatureMessage.h"
#include "ZuvexCore/V2/Models/FeatureMessageRequest.h"
#include "ZuvexCore/V2/Models/FeaturePatchRequest.h"
#include "ZuvexCore/V2/Models/FeatureTask.h"
#include "ZuvexCore/V2/Models/Fixtures.h"
#include "ZuvexCore/V2/Models/HistoryGroup.h"
#include "ZuvexCore/V2/Models/HubLink.h"
#include "ZuvexCore/V2/Models/HubResponse.h"
#include "ZuvexCore/V2/Models/HubSection.h"
#include "ZuvexCore/V2/Models/IncomingPayment.h"
#include "ZuvexCore/V2/Models/MailAccount.h"
#include "ZuvexCore/V2/Models/MailAccountListResponse.h"
#include "ZuvexCore/V2/Models/MailAccountOrderRequest.h"
#include "ZuvexCore/V2/Models/MailActionResponse.h"
#include "ZuvexCore/V2/Models/MailAssignRequest.h"
#include "ZuvexCore/V2/Models/MailAttachmentFile.h"
#include "ZuvexCore/V2/Models/MailAttachments.h"
#include "ZuvexCore/V2/Models/MailFlagsRequest.h"
#include "ZuvexCore/V2/Models/MailFolder.h"
#include "ZuvexCore/V2/Models/MailFolderListResponse.h"
#include "ZuvexCore/V2/Models/MailMessage.h"
#include "ZuvexCore/V2/Models/MailMessageBody.h"
#include "ZuvexCore/V2/Models/MailMessageList.h"
#include "ZuvexCore/V2/Models/MailMoveRequest.h"
#include "ZuvexCore/V2/Models/MailPerson.h"
#include "ZuvexCore/V2/Models/MailReplyRequest.h"
#include "ZuvexCore/V2/Models/MailReplyResponse.h"
#include "ZuvexCore/V2/Models/MailThreadEntry.h"
#include "ZuvexCore/V2/Models/MemoryFact.h"
#include "ZuvexCore/V2/Models/MemoryListResponse.h"
#include "ZuvexCore/V2/Models/MoveTarget.h"
#include "ZuvexCore/V2/Models/NotifyDevice.h"
#include "ZuvexCore/V2/Models/NotifyDevicesResponse.h"
#include "ZuvexCore/V2/Models/NotifySettings.h"
#include "ZuvexCore/V2/Models/NotifyTestResponse.h"
#include "ZuvexCore/V2/Models/OkResponse.h"
#include "ZuvexCore/V2/Models/PaymentBalance.h"
#include "ZuvexCore/V2/Models/PaymentItem.h"
#include "ZuvexCore/V2/Models/PaymentsResponse.h"
#include "ZuvexCore/V2/Models/PlanFile.h"
#include "ZuvexCore/V2/Models/PlanItemStartRequest.h"
#include "ZuvexCore/V2/Models/PlanSaveRequest.h"
#include "ZuvexCore/V2/Models/PlannedTask.h"
#include "ZuvexCore/V2/Models/PresenceBeat.h"
#include "ZuvexCore/V2/Models/PresenceResponse.h"
#include "ZuvexCore/V2/Models/ProjectCounts.h"
#include "ZuvexCore/V2/Models/ProjectCreateRequest.h"
#include "ZuvexCore/V2/Models/ProjectDetail.h"
#include "ZuvexCore/V2/Models/ProjectHistory.h"
#include "ZuvexCore/V2/Models/ProjectListResponse.h"
#include "ZuvexCore/V2/Models/ProjectRules.h"
#include "ZuvexCore/V2/Models/ProjectSummary.h"
#include "ZuvexCore/V2/Models/PushDelivery.h"
#include "ZuvexCore/V2/Models/PushReply.h"
#include "ZuvexCore/V2/Models/RulesFileResponse.h"
#include "ZuvexCore/V2/Models/RulesSection.h"
#include "ZuvexCore/V2/Models/RunningTask.h"
#include "ZuvexCore/V2/Models/ScreenLink.h"
#include "ZuvexCore/V2/Models/ServiceChat.h"
#include "ZuvexCore/V2/Models/SessionBreakdown.h"
#include "ZuvexCore/V2/Models/SessionMemory.h"
#include "ZuvexCore/V2/Models/SessionMove.h"
#include "ZuvexCore/V2/Models/SplitApplyRequest.h"
#include "ZuvexCore/V2/Models/SplitItem.h"
#include "ZuvexCore/V2/Models/SplitProposal.h"
#include "ZuvexCore/V2/Models/Subscription.h"
#include "ZuvexCore/V2/Models/Tariff.h"
#include "ZuvexCore/V2/Models/TaskPatchRequest.h"
#include "ZuvexCore/V2/Models/TaskPlan.h"
#include "ZuvexCore/V2/Models/Today.h"
#include "ZuvexCore/V2/Models/Todo.h"
#include "ZuvexCore/V2/Models/TodoCreateRequest.h"
#include "ZuvexCore/V2/Models/TodoListResponse.h"
#include "ZuvexCore/V2/Models/TodoMoveRequest.h"
#include "ZuvexCore/V2/Models/TodoSettings.h"
#include "ZuvexCore/V2/Models/TodoSource.h"
#include "ZuvexCore/V2/Models/UploadedFile.h"
#include "ZuvexCore/V2/Models/Usage.h"
#include "ZuvexCore/V2/Models/UsageDay.h"
#include "ZuvexCore/V2/Models/UsageItem.h"
#include "ZuvexCore/V2/Models/UsageProject.h"
#include "ZuvexCore/V2/Models/UsageRule.h"
#include "ZuvexCore/V2/Models/UsageRulesBody.h"
#include "ZuvexCore/V2/Models/UsageWeek.h"
#include "ZuvexCore/V2/Models/WaitingItem.h"

ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::APIError)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::AccessEntry)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::AccessFile)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::AccessResponse)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::AddRuleRequest)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::AddRuleResponse)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::AttachTaskRequest)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::BackgroundActionResponse)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::BackgroundListResponse)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::BackgroundProcess)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::BackgroundProcess::Node)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::BackgroundProcess::Commit)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::BreakdownFile)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::BreakdownPart)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::BreakdownTopic)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::Capabilities)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::Capabilities::Owner)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::Capabilities::MailModule)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::Capabilities::FilesModule)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::Capabilities::ComputersModule)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::Capabilities::CustomSectionsModule)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::Capabilities::Modules)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::ChatSummary)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::CheckRemarkRequest)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::CheckVerdictRequest)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::CleanupApplyResponse)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::CleanupResponse)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::CleanupSuggestion)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::CloudEntry)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::CloudFolderResponse)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::CloudSearchResponse)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::CommitEntry)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::CustomSection)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::CustomSectionData)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::CustomSectionData::Attention)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::CustomSectionData::Stat)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::CustomSectionGroup)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::CustomSectionListResponse)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::CustomSectionRow)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::Decision)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::DecisionAnswerRequest)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::DecisionListResponse)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::DeviceRegistration)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::DirectionRenameRequest)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::DirectionsBody)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::DispatchClarify)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::DispatchConfirmResponse)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::DispatchCorrection)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::DispatchItem)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::DispatchOption)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::DispatchRecentItem)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::DispatchRecentResponse)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::DispatchRequest)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::DispatchResult)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::Feature)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::FeatureCard)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::FeatureCardPatch)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::FeatureCheck)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::FeatureCreateRequest)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::FeatureListResponse)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::FeatureMessage)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::FeatureMessageRequest)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::FeaturePatchRequest)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::FeatureTask)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::Fixtures)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::Fixtures::Mail)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::HistoryGroup)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::HubLink)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::HubResponse)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::HubSection)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::IncomingPayment)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::MailAccount)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::MailAccountListResponse)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::MailAccountOrderRequest)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::MailActionResponse)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::MailAssignRequest)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::MailAttachmentFile)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::MailAttachments)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::MailFlagsRequest)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::MailFolder)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::MailFolderListResponse)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::MailMessage)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::MailMessageBody)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::MailMessageList)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::MailMoveRequest)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::MailPerson)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::MailReplyRequest)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::MailReplyResponse)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::MailThreadEntry)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::MemoryFact)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::MemoryListResponse)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::MoveTarget)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::NotifyDevice)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::NotifyDevicesResponse)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::NotifySettings)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::NotifySettings::Kinds)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::NotifySettings::QuietHours)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::NotifyTestResponse)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::OkResponse)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::PaymentBalance)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::PaymentItem)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::PaymentsResponse)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::PlanFile)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::PlanItemStartRequest)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::PlanSaveRequest)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::PlannedTask)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::PresenceBeat)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::PresenceResponse)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::ProjectCounts)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::ProjectCreateRequest)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::ProjectDetail)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::ProjectHistory)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::ProjectListResponse)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::ProjectRules)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::ProjectSummary)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::PushDelivery)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::PushReply)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::RulesFileResponse)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::RulesSection)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::RunningTask)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::ScreenLink)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::ServiceChat)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::SessionBreakdown)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::SessionMemory)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::SessionMove)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::SplitApplyRequest)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::SplitApplyRequest::Item)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::SplitItem)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::SplitProposal)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::Subscription)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::Tariff)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::TaskPatchRequest)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::TaskPlan)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::Today)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::Today::Shelf)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::Today::BackgroundCounts)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::Todo)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::TodoCreateRequest)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::TodoCreateRequest::Source)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::TodoListResponse)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::TodoMoveRequest)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::TodoSettings)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::TodoSource)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::UploadedFile)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::Usage)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::UsageDay)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::UsageItem)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::UsageProject)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::UsageRule)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::UsageRulesBody)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::UsageWeek)
ZUVEX_JSON_RECORD_CODEC_ELSEWHERE(zuvex::V2::WaitingItem)
