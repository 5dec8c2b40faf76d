/*
 * Sorts the V2 records into nine lists, each a macro that takes the name of another macro and
 * applies it to one record after another. The lists are used twice: here with
 * ZUVEX_JSON_RECORD_CODEC_ELSEWHERE for all nine groups, then in each group's own source file with
 * ZUVEX_JSON_RECORD_CODEC for that group alone. Because the source file includes this header
 * first, the declarations of all groups come before the codecs it compiles. A new record therefore
 * needs its header included here and one entry in exactly one list; the source files pick it up
 * without a change.
 */
#pragma once

// What the files that compile the V2 codecs share: every V2 record, by the file that compiles its
// codec (V2/Models/Codecs<group>.cpp), and the codec of each one declared as compiled there, so that
// none of them compiles the codecs of the records it holds once more. A record missing from these
// lists fails to link.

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

// The names are written in full because the lists are expanded outside any namespace. Nested
// structs such as BackgroundProcess::Node need entries of their own, as the entry of the outer
// struct does not cover them. The header of DeviceRegistration also specialises JsonFields, and
// the language requires that specialisation to be visible before anything instantiates JsonFields
// for the record, so it must stay in the header that defines the struct.
#define ZUVEX_V2_RECORDS_ACTIVITY(X) \
    X(zuvex::V2::APIError) \
    X(zuvex::V2::BackgroundActionResponse) \
    X(zuvex::V2::BackgroundListResponse) \
    X(zuvex::V2::BackgroundProcess) \
    X(zuvex::V2::BackgroundProcess::Node) \
    X(zuvex::V2::BackgroundProcess::Commit) \
    X(zuvex::V2::DeviceRegistration) \
    X(zuvex::V2::NotifyDevice) \
    X(zuvex::V2::NotifyDevicesResponse) \
    X(zuvex::V2::NotifySettings) \
    X(zuvex::V2::NotifySettings::Kinds) \
    X(zuvex::V2::NotifySettings::QuietHours) \
    X(zuvex::V2::NotifyTestResponse) \
    X(zuvex::V2::OkResponse) \
    X(zuvex::V2::PresenceBeat) \
    X(zuvex::V2::PresenceResponse) \
    X(zuvex::V2::PushDelivery) \
    X(zuvex::V2::PushReply) \
    X(zuvex::V2::Usage) \
    X(zuvex::V2::UsageDay) \
    X(zuvex::V2::UsageItem) \
    X(zuvex::V2::UsageProject) \
    X(zuvex::V2::UsageRule) \
    X(zuvex::V2::UsageRulesBody) \
    X(zuvex::V2::UsageWeek)

// With ZUVEX_JSON_RECORD_CODEC as X this becomes ten uses in a row, starting with
// ZUVEX_JSON_RECORD_CODEC(zuvex::V2::DispatchClarify) and ending with the one for UploadedFile.
// DispatchConfirmResponse also holds ScreenLink, whose entry is in the TODAY list, so groups do
// depend on each other's codecs. Enums such as DispatchKind and DispatchResult::Engine have no
// entry, since the lists take records only.
#define ZUVEX_V2_RECORDS_DISPATCH(X) \
    X(zuvex::V2::DispatchClarify) \
    X(zuvex::V2::DispatchConfirmResponse) \
    X(zuvex::V2::DispatchCorrection) \
    X(zuvex::V2::DispatchItem) \
    X(zuvex::V2::DispatchOption) \
    X(zuvex::V2::DispatchRecentItem) \
    X(zuvex::V2::DispatchRecentResponse) \
    X(zuvex::V2::DispatchRequest) \
    X(zuvex::V2::DispatchResult) \
    X(zuvex::V2::UploadedFile)

// Feature::Draft is left out on purpose of the list's rule: Feature.h only declares it, so it is
// an incomplete type here and has no described members to build a codec from. The parts that
// Feature holds, namely its card, tasks, plan, checks and messages, each have an entry, and so
// does FeatureCardPatch, which FeatureCreateRequest carries.
#define ZUVEX_V2_RECORDS_FEATURES(X) \
    X(zuvex::V2::AttachTaskRequest) \
    X(zuvex::V2::CheckRemarkRequest) \
    X(zuvex::V2::CheckVerdictRequest) \
    X(zuvex::V2::Feature) \
    X(zuvex::V2::FeatureCard) \
    X(zuvex::V2::FeatureCardPatch) \
    X(zuvex::V2::FeatureCheck) \
    X(zuvex::V2::FeatureCreateRequest) \
    X(zuvex::V2::FeatureListResponse) \
    X(zuvex::V2::FeatureMessage) \
    X(zuvex::V2::FeatureMessageRequest) \
    X(zuvex::V2::FeaturePatchRequest) \
    X(zuvex::V2::FeatureTask) \
    X(zuvex::V2::PlanFile) \
    X(zuvex::V2::PlanItemStartRequest) \
    X(zuvex::V2::PlanSaveRequest) \
    X(zuvex::V2::PlannedTask) \
    X(zuvex::V2::TaskPatchRequest) \
    X(zuvex::V2::TaskPlan)

// A record belongs here by the source file that compiles it, not by every use it has in the mail.
// DispatchResult, which also answers the handing over of a message, stays in the DISPATCH list,
// and Fixtures::Mail stays beside its outer struct in the PERSONAL list. Entering either here as
// well would compile its codec in two source files.
#define ZUVEX_V2_RECORDS_MAIL(X) \
    X(zuvex::V2::MailAccount) \
    X(zuvex::V2::MailAccountListResponse) \
    X(zuvex::V2::MailAccountOrderRequest) \
    X(zuvex::V2::MailActionResponse) \
    X(zuvex::V2::MailAssignRequest) \
    X(zuvex::V2::MailAttachmentFile) \
    X(zuvex::V2::MailAttachments) \
    X(zuvex::V2::MailFlagsRequest) \
    X(zuvex::V2::MailFolder) \
    X(zuvex::V2::MailFolderListResponse) \
    X(zuvex::V2::MailMessage) \
    X(zuvex::V2::MailMessageBody) \
    X(zuvex::V2::MailMessageList) \
    X(zuvex::V2::MailMoveRequest) \
    X(zuvex::V2::MailPerson) \
    X(zuvex::V2::MailReplyRequest) \
    X(zuvex::V2::MailReplyResponse) \
    X(zuvex::V2::MailThreadEntry)

// Containers and their elements are separate entries: CustomSectionData holds groups, a
// CustomSectionGroup holds rows, and each level has its own codec next to those of the nested
// Attention and Stat. Naming a nested struct needs the full definition of its outer struct, so the
// includes above have to come before any expansion of the list.
#define ZUVEX_V2_RECORDS_PERSONAL(X) \
    X(zuvex::V2::AccessEntry) \
    X(zuvex::V2::AccessFile) \
    X(zuvex::V2::AccessResponse) \
    X(zuvex::V2::CloudEntry) \
    X(zuvex::V2::CloudFolderResponse) \
    X(zuvex::V2::CloudSearchResponse) \
    X(zuvex::V2::CustomSection) \
    X(zuvex::V2::CustomSectionData) \
    X(zuvex::V2::CustomSectionData::Attention) \
    X(zuvex::V2::CustomSectionData::Stat) \
    X(zuvex::V2::CustomSectionGroup) \
    X(zuvex::V2::CustomSectionListResponse) \
    X(zuvex::V2::CustomSectionRow) \
    X(zuvex::V2::Fixtures) \
    X(zuvex::V2::Fixtures::Mail) \
    X(zuvex::V2::IncomingPayment) \
    X(zuvex::V2::PaymentBalance) \
    X(zuvex::V2::PaymentItem) \
    X(zuvex::V2::PaymentsResponse) \
    X(zuvex::V2::Subscription) \
    X(zuvex::V2::Tariff)

// Entries follow each other without commas or semicolons, so the macro passed as X must produce
// something complete by itself. To append a record after RulesSection, give that line a trailing
// backslash first; without it the macro ends there and the new line becomes stray code.
// CommitEntry is a different type from BackgroundProcess::Commit in the ACTIVITY list, and each
// keeps its own entry.
#define ZUVEX_V2_RECORDS_PROJECTS(X) \
    X(zuvex::V2::AddRuleRequest) \
    X(zuvex::V2::AddRuleResponse) \
    X(zuvex::V2::CommitEntry) \
    X(zuvex::V2::DirectionRenameRequest) \
    X(zuvex::V2::DirectionsBody) \
    X(zuvex::V2::HistoryGroup) \
    X(zuvex::V2::ProjectCounts) \
    X(zuvex::V2::ProjectCreateRequest) \
    X(zuvex::V2::ProjectDetail) \
    X(zuvex::V2::ProjectHistory) \
    X(zuvex::V2::ProjectListResponse) \
    X(zuvex::V2::ProjectRules) \
    X(zuvex::V2::ProjectSummary) \
    X(zuvex::V2::RulesFileResponse) \
    X(zuvex::V2::RulesSection)

// Capabilities is spread over seven entries, the outer struct and six nested ones, and Today over
// three. A struct newly nested in either needs a further entry here. ScreenLink is shared with the
// dispatch group but is listed only here, so DispatchConfirmResponse relies on the codec that
// CodecsToday.cpp compiles.
#define ZUVEX_V2_RECORDS_TODAY(X) \
    X(zuvex::V2::Capabilities) \
    X(zuvex::V2::Capabilities::Owner) \
    X(zuvex::V2::Capabilities::MailModule) \
    X(zuvex::V2::Capabilities::FilesModule) \
    X(zuvex::V2::Capabilities::ComputersModule) \
    X(zuvex::V2::Capabilities::CustomSectionsModule) \
    X(zuvex::V2::Capabilities::Modules) \
    X(zuvex::V2::ChatSummary) \
    X(zuvex::V2::HubLink) \
    X(zuvex::V2::HubResponse) \
    X(zuvex::V2::HubSection) \
    X(zuvex::V2::RunningTask) \
    X(zuvex::V2::ScreenLink) \
    X(zuvex::V2::ServiceChat) \
    X(zuvex::V2::Today) \
    X(zuvex::V2::Today::Shelf) \
    X(zuvex::V2::Today::BackgroundCounts) \
    X(zuvex::V2::WaitingItem)

// SplitApplyRequest::Item and SplitItem are two distinct types despite their similar names, so
// neither entry can stand in for the other. Renaming or removing a record means changing its entry
// as well, because the list spells out the type and would otherwise stop compiling in every file
// that includes this header.
#define ZUVEX_V2_RECORDS_SESSIONS(X) \
    X(zuvex::V2::BreakdownFile) \
    X(zuvex::V2::BreakdownPart) \
    X(zuvex::V2::BreakdownTopic) \
    X(zuvex::V2::CleanupApplyResponse) \
    X(zuvex::V2::CleanupResponse) \
    X(zuvex::V2::CleanupSuggestion) \
    X(zuvex::V2::MemoryFact) \
    X(zuvex::V2::MemoryListResponse) \
    X(zuvex::V2::MoveTarget) \
    X(zuvex::V2::SessionBreakdown) \
    X(zuvex::V2::SessionMemory) \
    X(zuvex::V2::SessionMove) \
    X(zuvex::V2::SplitApplyRequest) \
    X(zuvex::V2::SplitApplyRequest::Item) \
    X(zuvex::V2::SplitItem) \
    X(zuvex::V2::SplitProposal)

#define ZUVEX_V2_RECORDS_TODOS(X) \
    X(zuvex::V2::Decision) \
    X(zuvex::V2::DecisionAnswerRequest) \
    X(zuvex::V2::DecisionListResponse) \
    X(zuvex::V2::Todo) \
    X(zuvex::V2::TodoCreateRequest) \
    X(zuvex::V2::TodoCreateRequest::Source) \
    X(zuvex::V2::TodoListResponse) \
    X(zuvex::V2::TodoMoveRequest) \
    X(zuvex::V2::TodoSettings) \
    X(zuvex::V2::TodoSource)

// These lines must follow the list definitions and the includes, and they reach a source file
// before its own expansion. In CodecsDispatch.cpp, for example, DispatchItem is first declared
// here as compiled elsewhere and then gets its codec from the file's last line, so the two macros
// must be able to meet for one type in that order. A further group takes three steps: a list
// above, a line here, and a source file that expands the list with ZUVEX_JSON_RECORD_CODEC.
ZUVEX_V2_RECORDS_ACTIVITY(ZUVEX_JSON_RECORD_CODEC_ELSEWHERE)
ZUVEX_V2_RECORDS_DISPATCH(ZUVEX_JSON_RECORD_CODEC_ELSEWHERE)
ZUVEX_V2_RECORDS_FEATURES(ZUVEX_JSON_RECORD_CODEC_ELSEWHERE)
ZUVEX_V2_RECORDS_MAIL(ZUVEX_JSON_RECORD_CODEC_ELSEWHERE)
ZUVEX_V2_RECORDS_PERSONAL(ZUVEX_JSON_RECORD_CODEC_ELSEWHERE)
ZUVEX_V2_RECORDS_PROJECTS(ZUVEX_JSON_RECORD_CODEC_ELSEWHERE)
ZUVEX_V2_RECORDS_SESSIONS(ZUVEX_JSON_RECORD_CODEC_ELSEWHERE)
ZUVEX_V2_RECORDS_TODAY(ZUVEX_JSON_RECORD_CODEC_ELSEWHERE)
ZUVEX_V2_RECORDS_TODOS(ZUVEX_JSON_RECORD_CODEC_ELSEWHERE)
