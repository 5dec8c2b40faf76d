/*
 * Declares the single object through which callers reach console data, demo data and the outbox.
 * Reads pass through the private read, which records the source of the answer in the Ledger;
 * markedSections and isMarked then report it. Two writes, postLeadMessage and answerDecision, pass
 * through keptWhenOffline and may end in the outbox, which flushOutbox empties towards the
 * console. Both private templates are defined in the .cpp, so they can be instantiated only there.
 */
#pragma once

#include "ZuvexCore/V2/Client/NetworkV2.h"
#include "ZuvexCore/V2/Client/Outbox.h"
#include "ZuvexCore/V2/Client/V2Actions.h"
#include "ZuvexCore/V2/Client/V2DataSource.h"
#include "ZuvexCore/V2/Client/V2Personal.h"
#include "ZuvexCore/V2/Demo/MockV2.h"

#include <QSet>

#include <functional>
#include <memory>
#include <optional>

namespace zuvex {

//! The V2 source of every section: the console first; where the console lacks a read's route,
//! the demo data, with a record of which sections show demo data. Writes always go to the
//! console; a question about a feature or an answer to a decision made without a connection is
//! kept in the outbox. Copies share the outbox, the record and the demo state.
class HybridV2 final : public V2DataSource, public V2Actions, public V2Personal
{
public:
    //! The tracked sections; their names are the case names.
    enum class Section {
        // The order matches the rows of the name table in the .cpp, which is what allSections
        // walks. Change the two together.
        capabilities,
        today,
        projects,
        project,
        features,
        feature,
        todos,
        todo,
        decisions,
        decision,
        background,
        backgroundProcess,
        usage,
        // One mark for accounts, folders, message lists, message pages and single messages.
        mail,
        // Covers both the folder listing and the search.
        files,
        // Covers the list of custom sections and the data of one of them.
        sections,
        access,
        payments,
    };
    //! Every section, in the order above.
    static const QList<Section>& allSections();
    //! The section of exactly that name, letter case counting; nothing for any other text.
    static std::optional<Section> sectionNamed(const QString& name);
    // The reverse of sectionNamed; a value without a row in the name table gives an empty string.
    static QString nameOf(Section section);

    //! Where queued writes get their id and time; tests fix both.
    struct Stamps
    {
        // Left empty, it is replaced in the constructor by the current UTC time. It dates a kept
        // write and also gives flushOutbox its time.
        WallClock now;
        std::function<QString()> newId; // empty: a random upper-case UUID
    };

    //! The outbox must outlive every copy.
    HybridV2(NetworkV2 network, MockV2 fallback, Outbox& outbox, Stamps stamps = {});

    // This reference and the demo's below point into this object and must not outlive it.
    const NetworkV2& network() const { return m_network; }
    const MockV2& fallback() const { return m_fallback; }
    // A const object still gives a mutable outbox, because only the pointer to it is a member.
    // Every copy gives the same one.
    Outbox& outbox() const { return *m_outbox; }

    //! Sends the outbox's queue through the console's transport; never fails.
    QCoro::Task<Outbox::FlushResult> flushOutbox();
    //! The sections whose latest finished read was answered from demo data.
    QSet<Section> markedSections() const;
    // False before the section's first read has finished. A read that fails leaves the value as it
    // was, so true can refer to an earlier answer.
    bool isMarked(Section section) const;

    QCoro::Task<V2::Capabilities> capabilities() override;
    QCoro::Task<V2::Today> today() override;
    QCoro::Task<QList<V2::ProjectSummary>> projects() override;
    // The id is taken by value and copied into both source callables, so a pending read does not
    // depend on the caller's string.
    QCoro::Task<V2::ProjectDetail> project(QString id) override;
    // An empty optional is passed on as it is to whichever source answers; no default is put in
    // its place here.
    QCoro::Task<QList<V2::Feature>> features(std::optional<QString> projectId,
                                             std::optional<V2::FeatureState> state) override;
    QCoro::Task<V2::Feature> feature(QString id) override;
    QCoro::Task<QList<V2::Todo>> todos(std::optional<QString> projectId, std::optional<V2::TodoPlace> place) override;
    QCoro::Task<V2::Todo> todo(QString id) override;
    QCoro::Task<QList<V2::Decision>> decisions(std::optional<QString> projectId, bool openOnly) override;
    QCoro::Task<V2::Decision> decision(QString id) override;
    QCoro::Task<QList<V2::BackgroundProcess>> background(std::optional<QString> projectId) override;
    QCoro::Task<V2::BackgroundProcess> backgroundProcess(QString id) override;
    // Goes through read like the others, so a console without this route gives demo figures and
    // marks usage.
    QCoro::Task<V2::Usage> usage() override;
    QCoro::Task<QList<V2::MailAccount>> mailAccounts() override;
    QCoro::Task<QList<V2::MailFolder>> mailFolders(QString accountId) override;
    QCoro::Task<V2::MailMessageList> mailMessages(QString accountId, QString folderId) override;
    QCoro::Task<V2::MailMessage> mailMessage(QString accountId, QString id) override;

    QCoro::Task<V2::Feature> createFeature(QString projectId, V2::FeatureCreateRequest request) override;
    QCoro::Task<V2::Feature> updateFeature(QString id, V2::FeaturePatchRequest patch) override;
    QCoro::Task<V2::Feature> startPlan(QString featureId) override;
    QCoro::Task<V2::Feature> startPlanItem(QString featureId, qint64 index, V2::PlanItemStartRequest request) override;
    QCoro::Task<V2::Feature> setVerdict(QString featureId, qint64 check, V2::CheckVerdict verdict) override;
    QCoro::Task<V2::Feature> remarkCheck(QString featureId, qint64 check, QString text) override;
    // Returns a feature only when the console answered. Without a connection it throws
    // OutboxQueued if the message was kept, or the offline V2Failure if it could not be kept, so
    // callers need to handle both.
    QCoro::Task<V2::Feature> postLeadMessage(QString featureId, QString text) override;
    QCoro::Task<V2::Feature> attachTask(QString featureId, V2::AttachTaskRequest request) override;
    QCoro::Task<V2::Feature> savePlan(QString featureId, V2::PlanSaveRequest request) override;
    QCoro::Task<V2::Feature> updateTask(QString featureId, QString taskId, V2::TaskPatchRequest patch) override;
    QCoro::Task<std::optional<QByteArray>> checkImage(QString featureId, qint64 check) override;
    // Has the same outcomes as postLeadMessage. After OutboxQueued there is no updated decision to
    // show, since the console has not seen the answer yet.
    QCoro::Task<V2::Decision> answerDecision(QString id, V2::DecisionAnswerRequest answer) override;
    QCoro::Task<V2::ProjectSummary> createProject(V2::ProjectCreateRequest request) override;
    QCoro::Task<V2::ProjectSummary> archiveProject(QString id) override;
    QCoro::Task<V2::ProjectSummary> unarchiveProject(QString id) override;
    QCoro::Task<QList<QString>> saveDirections(QString projectId, QList<QString> directions) override;
    QCoro::Task<QList<QString>> renameDirection(QString projectId, QString from, QString to) override;
    QCoro::Task<V2::CleanupResponse> cleanup() override;
    QCoro::Task<V2::CleanupApplyResponse> applyCleanup(QString id) override;
    QCoro::Task<V2::SessionMemory> sessionMemory(QString sessionId) override;
    QCoro::Task<V2::SessionMove> startMove(QString sessionId) override;
    QCoro::Task<V2::SessionMove> sessionMove(QString sessionId) override;
    QCoro::Task<V2::SessionBreakdown> breakdown(QString sessionId, bool all) override;
    QCoro::Task<V2::SplitProposal> proposeSplit(QString sessionId) override;
    QCoro::Task<V2::SplitProposal> split(QString sessionId) override;
    QCoro::Task<V2::SplitProposal> applySplit(QString sessionId, V2::SplitApplyRequest request) override;
    QCoro::Task<V2::Todo> createTodo(QString projectId, V2::TodoCreateRequest request) override;
    QCoro::Task<V2::Todo> moveTodo(QString id, V2::TodoMoveRequest request) override;
    QCoro::Task<V2::Todo> touchTodo(QString id) override;
    QCoro::Task<void> completeTodo(QString id) override;
    QCoro::Task<V2::TodoSettings> todoSettings() override;
    QCoro::Task<V2::TodoSettings> saveTodoSettings(V2::TodoSettings settings) override;
    QCoro::Task<QList<V2::UsageRule>> usageRules() override;
    QCoro::Task<QList<V2::UsageRule>> saveUsageRules(QList<V2::UsageRule> rules) override;
    QCoro::Task<V2::ProjectRules> addProjectRule(QString projectId, V2::AddRuleRequest request) override;
    QCoro::Task<V2::BackgroundActionResponse> pauseBackground(QString id) override;
    QCoro::Task<V2::BackgroundActionResponse> resumeBackground(QString id) override;
    QCoro::Task<V2::DispatchResult> dispatch(V2::DispatchRequest request) override;
    QCoro::Task<V2::DispatchResult> dispatchResult(QString id) override;
    QCoro::Task<V2::DispatchResult> correctDispatch(QString id, QString itemId,
                                                    V2::DispatchCorrection correction) override;
    QCoro::Task<V2::DispatchConfirmResponse> confirmDispatch(QString id) override;
    QCoro::Task<V2::DispatchResult> cancelDispatch(QString id) override;
    QCoro::Task<QList<V2::DispatchRecentItem>> recentDispatches() override;
    QCoro::Task<V2::UploadedFile> uploadDispatchFile(QString name, QByteArray data) override;
    QCoro::Task<V2::NotifyDevice> registerDevice(V2::DeviceRegistration registration) override;
    QCoro::Task<void> unregisterDevice() override;
    QCoro::Task<bool> presence(V2::PresenceBeat beat) override;
    QCoro::Task<V2::NotifySettings> notifySettings() override;
    QCoro::Task<V2::NotifySettings> saveNotifySettings(V2::NotifySettings settings) override;
    QCoro::Task<V2::NotifyDevicesResponse> notifyDevices() override;
    QCoro::Task<QList<V2::PushDelivery>> testNotification(V2::NotifyKind kind) override;

    using V2Personal::mailMessagePage;
    // The using line above is needed because this override would otherwise hide the base's other
    // functions of the same name from callers holding a HybridV2.
    QCoro::Task<V2::MailMessageList> mailMessagePage(QString accountId, QString folder, qint64 offset,
                                                     qint64 limit) override;
    // Gives nothing on any failure, so a caller cannot tell a missing file from a lost connection.
    // It neither falls back to the demo nor changes a mark.
    QCoro::Task<std::optional<QByteArray>> serverData(QString url) override;
    QCoro::Task<QByteArray> mailAttachment(QString accountId, QString messageId, qint64 index) override;
    QCoro::Task<V2::MailAccountListResponse> setMailAccountOrder(QList<QString> ids) override;
    QCoro::Task<V2::MailReplyResponse> replyToMail(QString accountId, QString messageId, QString text) override;
    QCoro::Task<V2::DispatchResult> assignMail(QString accountId, QString messageId, std::optional<QString> projectId,
                                               std::optional<QString> note) override;
    QCoro::Task<V2::MailActionResponse> setMailFlags(QString accountId, QString messageId,
                                                     V2::MailFlagsRequest flags) override;
    QCoro::Task<V2::MailActionResponse> moveMail(QString accountId, QString messageId, QString to) override;
    QCoro::Task<V2::CloudFolderResponse> cloudFolder(QString path) override;
    // A demo result here marks files as a whole, and a later folder listing from the console
    // clears that mark again.
    QCoro::Task<V2::CloudSearchResponse> searchCloud(QString query, QString path) override;
    QCoro::Task<QByteArray> downloadCloudFile(QString path) override;
    QCoro::Task<V2::CustomSectionListResponse> customSections() override;
    QCoro::Task<V2::CustomSectionData> customSection(QString id) override;
    // An empty projectId is handed on unchanged to the console and, after a missing route, to the
    // demo.
    QCoro::Task<V2::AccessResponse> access(std::optional<QString> projectId) override;
    QCoro::Task<V2::PaymentsResponse> payments() override;

private:
    //! Which sections show demo data; one per construction, shared by its copies.
    struct Ledger
    {
        // A section that is absent was last answered by the console or has not been answered yet;
        // the two cases look the same.
        QSet<Section> marked;
        // True adds the section and false removes it; repeating a call changes nothing. It is
        // called only once an answer is in hand.
        void mark(Section section, bool demo);
    };

    //! The console's answer, or after a missing route the demo's, marking the section by the source.
    template<class T, class Network, class Demo>
    QCoro::Task<T> read(Section section, Network network, Demo demo);
    //! A write that is kept in the outbox when the console cannot be reached.
    template<class T, class Body, class Send>
    QCoro::Task<T> keptWhenOffline(QList<QString> segments, Body body, QString label, Send send);

    // Held by value, so each copy of this object has its own, unlike the ledger and the outbox.
    NetworkV2 m_network;
    // Copied into each read's fallback callable, so a read under way has its own handle on the
    // demo.
    MockV2 m_fallback;
    // Not owned, and never null after construction because it is taken from a reference. A pointer
    // rather than a reference keeps the class assignable as far as this member goes.
    Outbox* m_outbox;
    // Shared so that copies report the same marks. A running read holds its own pointer, which
    // keeps the ledger alive even if this object is destroyed first.
    std::shared_ptr<Ledger> m_ledger;
    // After construction now can be called without a test; newId may still be empty.
    Stamps m_stamps;
};

// Lets QSet hold sections: it is found through the namespace that encloses the class. The default
// seed is given only here, and the definition must not repeat it.
size_t qHash(HybridV2::Section section, size_t seed = 0) noexcept;

} // namespace zuvex
