#pragma once

#include "ZuvexCore/Live/FeedRow.h"
#include "ZuvexCore/Live/SubagentRun.h"
#include "ZuvexCore/Relay/ContextFill.h"
#include "ZuvexCore/Relay/PendingPermission.h"
#include "ZuvexCore/Relay/PendingQuestion.h"
#include "ZuvexCore/Relay/RelayEvent.h"
#include "ZuvexCore/Relay/SessionState.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

namespace zuvex {

//! The feed of one chat: its rows, sub-agent runs, pending requests, state and context fill,
//! reduced from the chat's numbered events and live deltas.
//!
//! Every mutating call emits, once it is done, what it changed: which rows and runs were
//! appended, replaced or removed, and whether the pending requests, the state or the context
//! fill changed. A text delta thus reports the one row it grew.
class SessionFeed final : public QObject
{
    Q_OBJECT

public:
    //! The wall clock that dates live rows; replaceable for tests.
    using Now = std::function<QDateTime()>;

    explicit SessionFeed(QObject* parent = nullptr);
    ~SessionFeed() override;

    // --- state, as the screens and the controller read it

    const QList<FeedRow>& rows() const { return m_data.rows; }
    qint64 cursor() const { return m_data.cursor; }
    const QList<PendingPermission>& pendingPermissions() const { return m_data.pendingPermissions; }
    const std::optional<PendingQuestion>& pendingQuestion() const { return m_data.pendingQuestion; }
    SessionState state() const { return m_data.state; }
    const std::optional<ContextFill>& context() const { return m_data.context; }
    const std::optional<QString>& streamingAssistantId() const { return m_data.streamingAssistantId; }
    const std::optional<QString>& streamingThinkingId() const { return m_data.streamingThinkingId; }
    //! Tool-use id to the index in rows() of its (newest) tool row.
    const QHash<QString, qsizetype>& toolIndex() const { return m_data.toolIndex; }
    const QList<SubagentRun>& agents() const { return m_data.agents; }
    //! Tool-use id to the index in agents() of the run it started.
    const QHash<QString, qsizetype>& agentIndex() const { return m_data.agentIndex; }
    //! Task id of progress reports to the tool-use id of its run.
    const QHash<QString, QString>& taskAgent() const { return m_data.taskAgent; }
    //! Row id to the tool-use id of the sub-agent that produced the row.
    const QHash<QString, QString>& rowParent() const { return m_data.rowParent; }

    //! The rows no sub-agent produced, in feed order.
    QList<FeedRow> topLevelRows() const;
    //! The rows the sub-agent started by `parentId` produced, in feed order.
    QList<FeedRow> childRows(const QString& parentId) const;
    std::optional<SubagentRun> agent(const QString& id) const;
    //! Top-level rows still unfinished: pending tool calls other than sub-agents, streaming text.
    qsizetype hangingRowCount() const { return m_tally.hanging; }
    //! Assistant rows still streaming, nested ones included.
    qsizetype streamingRowCount() const { return m_tally.streaming; }
    //! Whether some tool row of this tool-use id still has no output.
    bool hasPendingToolRow(const QString& toolUseId) const { return m_tally.pendingTools.contains(toolUseId); }

    //! The controller sets the state from the stream's reports.
    void setState(SessionState state);

    //! Takes over the whole of `other` (a feed rebuilt from the console's record), reporting
    //! only the rows and runs that differ.
    void assign(const SessionFeed& other);
    //! A history load is in: the lists drop the room they grew for and keep what they hold.
    //! Changes no row.
    void squeeze();

    void setNow(Now now);

    //! While one lives, the feed's mutations announce nothing; when the outermost ends, the feed
    //! reports all they changed as one change (a page or a catch-up: one append of many rows).
    //! Harmless when the feed is destroyed first.
    class Batch
    {
    public:
        explicit Batch(SessionFeed* feed);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        QPointer<SessionFeed> m_feed;
    };

    //! While held, the feed's state, context fill, pending permissions and pending question are
    //! announced only once the hold ends, with what they are then: a record applied batch by
    //! batch passes at each batch's end through states long gone, which the screen would show
    //! one after the other. The values themselves are current throughout.
    void setStateHeld(bool held);
    bool stateHeld() const { return m_stateHeld; }

    // --- the reducer

    //! Takes one event into the feed; an event not above the cursor is ignored.
    void apply(const RelayEvent& event);
    void appendTextDelta(const QString& text);
    void appendThinkingDelta(const QString& text);
    //! Ends both live rows, keeping the text typed so far.
    void finishStreaming();
    void removePermission(const QString& requestId);
    void clearQuestion(const QString& requestId);
    //! Puts back a request whose answer did not reach the console; the agent waits again.
    void restorePermission(const PendingPermission& permission);
    void restoreQuestion(const PendingQuestion& question);

    // --- sub-agent runs, driven by apply()

    void startSubagent(const QString& toolUseId, const RelayEvent& event, const std::optional<QString>& parentId,
                       const QDateTime& date);
    void finishSubagent(const QString& toolUseId, const RelayEvent& event, const QString& output,
                        const QDateTime& date);
    void settleRunningAgents(SubagentRun::Status status, const QDateTime& date);
    void applyTaskProgress(const RelayEvent& event, const QDateTime& date);

Q_SIGNALS:
    void rowsAppended(qsizetype first, qsizetype count);
    void rowsReplaced(qsizetype first, qsizetype count);
    void rowsRemoved(qsizetype first, qsizetype count);
    void agentsAppended(qsizetype first, qsizetype count);
    void agentsReplaced(qsizetype first, qsizetype count);
    void agentsRemoved(qsizetype first, qsizetype count);
    void pendingPermissionsChanged();
    void pendingQuestionChanged();
    void stateChanged();
    void contextChanged();

private:
    struct Data
    {
        QList<FeedRow> rows;
        qint64 cursor = 0;
        QList<PendingPermission> pendingPermissions;
        std::optional<PendingQuestion> pendingQuestion;
        SessionState state = SessionState::idle;
        std::optional<ContextFill> context;
        std::optional<QString> streamingAssistantId;
        std::optional<QString> streamingThinkingId;
        QHash<QString, qsizetype> toolIndex;
        QList<SubagentRun> agents;
        QHash<QString, qsizetype> agentIndex;
        QHash<QString, QString> taskAgent;
        QHash<QString, QString> rowParent;
    };

    // What one mutating call changes, announced when the outermost of them ends.
    class Mutation;
    void beginMutation();
    void endMutation();

    // What the audits read after every event, kept as rows change so that reading it costs the
    // same in a long chat as in a short one.
    struct Tally
    {
        qsizetype streaming = 0;
        QHash<QString, qsizetype> pendingTools; // tool-use id to its rows without output
        // Row id to its rows that hang when top-level; `hanging` counts those without a parent.
        QHash<QString, qsizetype> unfinished;
        qsizetype hanging = 0;
        QList<qsizetype> runningAgents; // ascending indices into agents
    };

    void appendRow(FeedRow row);
    void countRow(const FeedRow& row, qsizetype sign);
    void setRowParent(const QString& rowId, const QString& parent);
    void countAgent(qsizetype index, SubagentRun::Status before, SubagentRun::Status after);
    void retally();
    template<typename F>
    void updateRow(qsizetype index, F change);
    template<typename F>
    void updateAgent(qsizetype index, F change);
    void setStateValue(SessionState state);
    qsizetype findLiveRow(const std::optional<QString>& id, qsizetype& hint) const;
    template<typename Row>
    void appendDelta(const QString& text, std::optional<QString>& liveId, qsizetype& hint, QLatin1StringView prefix);
    template<typename Row>
    void finalText(const RelayEvent& event, std::optional<QString>& liveId, qsizetype& hint, const QString& rowId,
                   const QDateTime& date, const std::optional<QString>& parent);
    template<typename Row>
    void endLiveRow(std::optional<QString>& liveId, qsizetype& hint);
    void countChildStep(const std::optional<QString>& parent, const QDateTime& date, const QString& toolName = {});
    void settleWhenNothingPending();
    void applyToolUse(const RelayEvent& event, const QDateTime& date, const std::optional<QString>& parent);
    void applyToolResult(const RelayEvent& event, const QDateTime& date, const std::optional<QString>& parent);
    void flush();

    Data m_data;
    Tally m_tally;
    // Where the live rows were last seen; checked against their ids before use.
    qsizetype m_assistantHint = -1;
    qsizetype m_thinkingHint = -1;
    Now m_now;

    // What the running mutation changed, emitted once it ends.
    int m_batchDepth = 0;
    qsizetype m_rowsBefore = 0;
    qsizetype m_agentsBefore = 0;
    QList<qsizetype> m_replacedRows;
    QList<qsizetype> m_replacedAgents;
    bool m_permissionsTouched = false;
    bool m_questionTouched = false;
    SessionState m_stateBefore = SessionState::idle;
    std::optional<ContextFill> m_contextBefore;

    // What a hold keeps to announce when it ends.
    bool m_stateHeld = false;
    bool m_permissionsHeld = false;
    bool m_questionHeld = false;
    SessionState m_stateAtHold = SessionState::idle;
    std::optional<ContextFill> m_contextAtHold;
};

} // namespace zuvex
