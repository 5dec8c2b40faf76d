/*
 * Turns a session's relay events and typed deltas into an ordered list of rows, a list of
 * sub-agent runs, pending requests and a state, and tells listeners what changed. A change runs
 * inside a mutation; mutations nest, and when the outermost ends, the collected indices and the
 * values noted at its start become signals. Apart from assign(), which swaps in another feed's
 * data whole, rows and runs are appended or altered but not removed, so indices stay valid as
 * keys. A tally of unfinished rows and running agents is kept in step with the rows, so code that
 * alters a row or run must go through the counting helpers.
 */
#include "ZuvexCore/Live/SessionFeed.h"

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

// Emits one signal per contiguous range of the indices, which it sorts and de-duplicates.
template<typename Emit>
void emitRanges(QList<qsizetype>& indices, Emit emitRange)
{
    // The same row may be noted many times in one batch, once per delta for instance. Indices 5,
    // 3, 4, 9, 3 become 3, 4, 5, 9 and give two calls: (3, 3) and (9, 1), first index and count.
    std::sort(indices.begin(), indices.end());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    qsizetype i = 0;
    while (i < indices.size()) {
        qsizetype j = i + 1;
        while (j < indices.size() && indices[j] == indices[j - 1] + 1)
            ++j;
        emitRange(indices[i], j - i);
        i = j;
    }
}

// Rows outlive the page of events they were read from. What they keep of an event is copied into
// blocks made now, next to the row's other blocks: blocks shared with the page would stay behind,
// one here and one there, among the page's freed ones and keep their memory pages in use. Short
// texts repeat across events (names, kinds, keys, parents, set phrases): one copy serves them all.
QString kept(const QString& text)
{
    constexpr qsizetype shortText = 64;
    // A block this large has memory pages of its own, which it hands back when it goes: shared,
    // it strands nothing, and a copy of a huge answer would cost its arrival more than its layout.
    constexpr qsizetype ownPages = qsizetype(1) << 20;
    // Returning the argument shares its block; the constructor from pointer and size used below
    // makes a new one.
    if (text.isEmpty() || text.size() >= ownPages)
        return text;
    if (text.size() > shortText)
        return QString(text.constData(), text.size());
    static thread_local std::array<QString, 1024> recent;
    // The mask works as a remainder because the table's size, 1024, is a power of two. Two texts
    // that meet in one slot just replace each other: strings handed out earlier hold their own
    // reference to the block. Being thread-local, the table needs no lock.
    QString& slot = recent[qHash(text) & (recent.size() - 1)];
    if (slot != text)
        slot = QString(text.constData(), text.size());
    return slot;
}

std::optional<QString> kept(const std::optional<QString>& text)
{
    return text ? std::optional<QString>(kept(*text)) : std::nullopt;
}

std::optional<ToolDisplay> kept(std::optional<ToolDisplay> display)
{
    if (display) {
        display->title = kept(display->title);
        display->subtitle = kept(display->subtitle);
    }
    return display;
}

// Rebuilds a value from the bottom up, keys included, so that no string below it shares a block
// with the event, apart from the huge ones kept() shares on purpose. The lists are reserved at
// their final size and so do not leave outgrown blocks behind.
JSONValue kept(const JSONValue& value)
{
    switch (value.kind()) {
    case JSONValue::Kind::string:
        return JSONValue(kept(*value.asString()));
    case JSONValue::Kind::object: {
        QList<JSONObject::Member> members;
        members.reserve(value.asObject()->size());
        for (auto it = value.asObject()->begin(); it != value.asObject()->end(); ++it)
            members.append(JSONObject::Member(kept(it.key()), kept(it.value())));
        return JSONValue(JSONObject(std::move(members)));
    }
    case JSONValue::Kind::array: {
        JSONValue::Array elements;
        elements.reserve(value.asArray()->size());
        for (const JSONValue& element : *value.asArray())
            elements.append(kept(element));
        return JSONValue(std::move(elements));
    }
    default:
        return value;
    }
}

// Compares just the part both lists have. With 5 rows before and 3 after, indices 0 to 2 are
// looked at; the two lost rows are announced by assign() as a removal.
template<typename T>
QList<qsizetype> differingIndices(const QList<T>& before, const QList<T>& after)
{
    QList<qsizetype> result;
    const qsizetype common = std::min(before.size(), after.size());
    for (qsizetype i = 0; i < common; ++i) {
        if (!(before[i] == after[i]))
            result.append(i);
    }
    return result;
}

} // namespace

// The outermost call alone notes the starting point. A nested one must not, or the changes made
// before it would be missing from the signals. Code inside a mutation may append and replace, but
// not shrink the lists: flush() announces no removals.
void SessionFeed::beginMutation()
{
    if (m_batchDepth++ > 0)
        return;
    m_rowsBefore = m_data.rows.size();
    m_agentsBefore = m_data.agents.size();
    m_stateBefore = m_data.state;
    m_contextBefore = m_data.context;
}

// The depth is already zero when flush() runs, so a slot that changes the feed opens a mutation of
// its own and gets its own flush.
void SessionFeed::endMutation()
{
    if (--m_batchDepth == 0)
        flush();
}

// While held, the signals for state, context, permission and question wait; those for rows and
// agents go on. On release, state and context are compared with their values at the start of the
// hold, so a state that went from running to idle and back is not announced. Permissions and the
// question are announced if they were touched meanwhile.
void SessionFeed::setStateHeld(bool held)
{
    if (held == m_stateHeld)
        return;
    m_stateHeld = held;
    // The hold starts with nothing owed. Touches made earlier in an open batch are not lost: they
    // sit in the touched flags, which flush() moves to the held ones.
    if (held) {
        // Held from inside a change, what that change altered is kept too.
        const bool open = m_batchDepth > 0;
        m_stateAtHold = open ? m_stateBefore : m_data.state;
        m_contextAtHold = open ? m_contextBefore : m_data.context;
        m_permissionsHeld = false;
        m_questionHeld = false;
        return;
    }
    if (m_batchDepth > 0) {
        // The change under way announces it when it ends.
        m_permissionsTouched = m_permissionsTouched || m_permissionsHeld;
        m_questionTouched = m_questionTouched || m_questionHeld;
        // Moving the starting point back to the beginning of the hold makes flush() compare across
        // the whole held time and not just the current batch.
        m_stateBefore = m_stateAtHold;
        m_contextBefore = m_contextAtHold;
        return;
    }
    if (m_permissionsHeld)
        Q_EMIT pendingPermissionsChanged();
    if (m_questionHeld)
        Q_EMIT pendingQuestionChanged();
    if (m_stateAtHold != m_data.state)
        Q_EMIT stateChanged();
    if (m_contextAtHold != m_data.context)
        Q_EMIT contextChanged();
}

// Collects what one mutating call changes; the outermost one emits it when it ends.
class SessionFeed::Mutation
{
public:
    explicit Mutation(SessionFeed& feed) : m_feed(feed) { m_feed.beginMutation(); }
    // Runs on early returns too, so the methods below can leave at any point and still have their
    // changes announced.
    ~Mutation() { m_feed.endMutation(); }
    Mutation(const Mutation&) = delete;
    Mutation& operator=(const Mutation&) = delete;

private:
    SessionFeed& m_feed;
};

// Lets a caller join several calls into one round of signals. A null feed gives a batch that does
// nothing.
SessionFeed::Batch::Batch(SessionFeed* feed) : m_feed(feed)
{
    if (m_feed)
        m_feed->beginMutation();
}

SessionFeed::Batch::~Batch()
{
    if (m_feed)
        m_feed->endMutation();
}

// The clock dates rows that begin with a delta, which carries no time; rows made from events take
// the event's date. setNow() swaps it.
SessionFeed::SessionFeed(QObject* parent) : QObject(parent), m_now([] { return QDateTime::currentDateTimeUtc(); }) {}

SessionFeed::~SessionFeed() = default;

void SessionFeed::setNow(Now now)
{
    m_now = std::move(now);
}

// --- reading

QList<FeedRow> SessionFeed::topLevelRows() const
{
    // With no nested rows the list itself is returned, which shares its storage and copies no row.
    // A caller that keeps it makes the next change to the rows pay for a detach.
    if (m_data.rowParent.isEmpty())
        return m_data.rows;
    QList<FeedRow> result;
    result.reserve(m_data.rows.size());
    for (const FeedRow& row : m_data.rows) {
        if (!m_data.rowParent.contains(row.id()))
            result.append(row);
    }
    return result;
}

// Walks the whole list and keeps feed order. A row is looked up by its id, so rows with the same
// id have the same parent.
QList<FeedRow> SessionFeed::childRows(const QString& parentId) const
{
    QList<FeedRow> result;
    if (m_data.rowParent.isEmpty())
        return result;
    for (const FeedRow& row : m_data.rows) {
        const auto it = m_data.rowParent.constFind(row.id());
        if (it != m_data.rowParent.constEnd() && *it == parentId)
            result.append(row);
    }
    return result;
}

std::optional<SubagentRun> SessionFeed::agent(const QString& id) const
{
    const auto it = m_data.agentIndex.constFind(id);
    // An unknown id and an index outside the list both give no run.
    if (it == m_data.agentIndex.constEnd() || *it < 0 || *it >= m_data.agents.size())
        return std::nullopt;
    return m_data.agents[*it];
}

// --- whole-feed changes

void SessionFeed::setState(SessionState state)
{
    Mutation batch(*this);
    m_data.state = state;
}

// Stores the state without a signal. Call it inside a mutation, whose flush() finds the
// difference; outside one, listeners would not hear of it.
void SessionFeed::setStateValue(SessionState state)
{
    m_data.state = state;
}

// Gives back spare capacity after a load. Contents and indices stay the same, but iterators into
// these containers do not survive it.
void SessionFeed::squeeze()
{
    m_data.rows.squeeze();
    m_data.agents.squeeze();
    m_data.toolIndex.squeeze();
    m_data.rowParent.squeeze();
}

// Takes over another feed's data and announces the differences. It compares first, since the old
// data is gone after the assignment, and emits last, so slots already read the new data.
void SessionFeed::assign(const SessionFeed& other)
{
    if (&other == this)
        return;
    QList<qsizetype> changedRows = differingIndices(m_data.rows, other.m_data.rows);
    QList<qsizetype> changedAgents = differingIndices(m_data.agents, other.m_data.agents);
    const qsizetype rowsBefore = m_data.rows.size();
    const qsizetype agentsBefore = m_data.agents.size();
    const bool permissions = m_data.pendingPermissions != other.m_data.pendingPermissions;
    const bool question = m_data.pendingQuestion != other.m_data.pendingQuestion;
    const bool state = m_data.state != other.m_data.state;
    const bool context = m_data.context != other.m_data.context;

    m_data = other.m_data;
    // A rebuilt feed grew row by row; its list is kept at the size it has (live rows append anew).
    m_data.rows.squeeze();
    // The hints are indices into the rows, so they must travel with them. The tally is rebuilt
    // from the rows and not copied.
    m_assistantHint = other.m_assistantHint;
    m_thinkingHint = other.m_thinkingHint;
    retally();

    const qsizetype rowsAfter = m_data.rows.size();
    const qsizetype agentsAfter = m_data.agents.size();
    // Replacements go first and lie within the length both lists share. With 4 rows before and 6
    // after, where row 2 differs, listeners get rowsReplaced(2, 1), then rowsAppended(4, 2).
    emitRanges(changedRows, [this](qsizetype first, qsizetype count) { Q_EMIT rowsReplaced(first, count); });
    if (rowsAfter < rowsBefore)
        Q_EMIT rowsRemoved(rowsAfter, rowsBefore - rowsAfter);
    else if (rowsAfter > rowsBefore)
        Q_EMIT rowsAppended(rowsBefore, rowsAfter - rowsBefore);
    emitRanges(changedAgents, [this](qsizetype first, qsizetype count) { Q_EMIT agentsReplaced(first, count); });
    if (agentsAfter < agentsBefore)
        Q_EMIT agentsRemoved(agentsAfter, agentsBefore - agentsAfter);
    else if (agentsAfter > agentsBefore)
        Q_EMIT agentsAppended(agentsBefore, agentsAfter - agentsBefore);
    if (permissions)
        Q_EMIT pendingPermissionsChanged();
    if (question)
        Q_EMIT pendingQuestionChanged();
    if (state)
        Q_EMIT stateChanged();
    if (context)
        Q_EMIT contextChanged();
}

void SessionFeed::flush()
{
    QList<qsizetype> replacedRows;
    QList<qsizetype> replacedAgents;
    // Everything collected is moved into locals before the first signal. A slot may start a
    // mutation of its own, which would otherwise mix its indices with these and overwrite the
    // starting sizes.
    replacedRows.swap(m_replacedRows);
    replacedAgents.swap(m_replacedAgents);
    bool permissions = std::exchange(m_permissionsTouched, false);
    bool question = std::exchange(m_questionTouched, false);
    const qsizetype rowsBefore = m_rowsBefore;
    const qsizetype agentsBefore = m_agentsBefore;
    bool state = m_stateBefore != m_data.state;
    bool context = m_contextBefore != m_data.context;
    // Under a hold these changes are remembered for the release and not emitted now. State and
    // context need no flag, as they are compared by value later.
    if (m_stateHeld) {
        m_permissionsHeld = m_permissionsHeld || permissions;
        m_questionHeld = m_questionHeld || question;
        permissions = question = state = context = false;
    }

    // A row made in this same call is reported as appended only.
    replacedRows.removeIf([rowsBefore](qsizetype index) { return index >= rowsBefore; });
    replacedAgents.removeIf([agentsBefore](qsizetype index) { return index >= agentsBefore; });
    emitRanges(replacedRows, [this](qsizetype first, qsizetype count) { Q_EMIT rowsReplaced(first, count); });
    if (m_data.rows.size() > rowsBefore)
        Q_EMIT rowsAppended(rowsBefore, m_data.rows.size() - rowsBefore);
    emitRanges(replacedAgents, [this](qsizetype first, qsizetype count) { Q_EMIT agentsReplaced(first, count); });
    if (m_data.agents.size() > agentsBefore)
        Q_EMIT agentsAppended(agentsBefore, m_data.agents.size() - agentsBefore);
    if (permissions)
        Q_EMIT pendingPermissionsChanged();
    if (question)
        Q_EMIT pendingQuestionChanged();
    if (state)
        Q_EMIT stateChanged();
    if (context)
        Q_EMIT contextChanged();
    // The lists keep their capacity for the next mutation, unless a slot started filling them anew.
    replacedRows.clear();
    replacedAgents.clear();
    // A list that is no longer empty holds a slot's own notes, and swapping would throw them away.
    if (m_replacedRows.isEmpty())
        m_replacedRows.swap(replacedRows);
    if (m_replacedAgents.isEmpty())
        m_replacedAgents.swap(replacedAgents);
}

// --- row and run bookkeeping

void SessionFeed::appendRow(FeedRow row)
{
    countRow(row, 1);
    m_data.rows.append(std::move(row));
}

// Adds a row to the tally or takes it out, judging it by its content at the time of the call. To
// alter a row in place, call it with -1 before the change and +1 after; otherwise the counts
// drift.
void SessionFeed::countRow(const FeedRow& row, qsizetype sign)
{
    const auto bump = [sign](QHash<QString, qsizetype>& counts, const QString& id) {
        auto it = counts.find(id);
        if (it == counts.end())
            it = counts.insert(id, 0);
        *it += sign;
        // Entries that reach zero are removed, so an id being present means it still has something
        // open.
        if (*it == 0)
            counts.erase(it);
    };
    // An unfinished row without a parent also counts as hanging. The parent is looked up now, so a
    // parent set later has to correct the number, as setRowParent() does.
    const auto unfinished = [&](const QString& id) {
        bump(m_tally.unfinished, id);
        if (m_data.rowParent.isEmpty() || !m_data.rowParent.contains(id))
            m_tally.hanging += sign;
    };
    if (const ToolRow* tool = row.as<ToolRow>()) {
        // A tool call that has its output adds nothing. When a result arrives, the -1 call undoes
        // the earlier count and the +1 call ends here.
        if (!tool->isPending())
            return;
        bump(m_tally.pendingTools, tool->id);
        // A sub-agent's call stays without output for as long as the sub-agent works.
        if (!isAgentTool(tool->name))
            unfinished(tool->id);
    } else if (const FeedRow::Assistant* text = row.as<FeedRow::Assistant>(); text && text->isStreaming) {
        m_tally.streaming += sign;
        unfinished(text->id);
    }
}

// Call it after the row has been appended and counted. A nested tool call first makes unfinished 1
// and hanging 1, then this takes hanging back to 0. A row that already has a parent just gets the
// new one, since it left the hanging count before.
void SessionFeed::setRowParent(const QString& rowId, const QString& parent)
{
    const auto it = m_data.rowParent.find(rowId);
    if (it != m_data.rowParent.end()) {
        *it = kept(parent);
        return;
    }
    // Every row of this id stops being top-level, the older ones too.
    m_tally.hanging -= m_tally.unfinished.value(rowId);
    m_data.rowParent.insert(rowId, kept(parent));
}

// Keeps the list of running agents sorted by index, which the binary search relies on. Changes
// that do not enter or leave the running status, such as background to done, leave it alone.
void SessionFeed::countAgent(qsizetype index, SubagentRun::Status before, SubagentRun::Status after)
{
    constexpr SubagentRun::Status running = SubagentRun::Status::running;
    if ((before == running) == (after == running))
        return;
    QList<qsizetype>& list = m_tally.runningAgents;
    const auto at = std::lower_bound(list.begin(), list.end(), index);
    if (after == running)
        list.insert(at, index);
    else if (at != list.end() && *at == index)
        list.erase(at);
}

// Builds the tally from nothing when the data was replaced whole. The parents must already be in
// place, as they decide which rows hang. Going through the agents by index leaves their list
// sorted.
void SessionFeed::retally()
{
    m_tally = Tally();
    for (const FeedRow& row : std::as_const(m_data.rows))
        countRow(row, 1);
    for (qsizetype i = 0; i < m_data.agents.size(); ++i)
        if (m_data.agents[i].status == SubagentRun::Status::running)
            m_tally.runningAgents.append(i);
}

// Changes a copy and compares, so a change without effect gives no signal. Needs an open mutation,
// because the noted index is announced when that ends. The whole row is copied, which is why
// deltas and tool results take another way.
template<typename F>
void SessionFeed::updateRow(qsizetype index, F change)
{
    FeedRow row = m_data.rows[index];
    change(row);
    if (row == m_data.rows[index])
        return;
    countRow(m_data.rows[index], -1);
    countRow(row, 1);
    m_data.rows[index] = std::move(row);
    m_replacedRows.append(index);
}

// The counterpart for runs: the status is compared before the new run is stored, so the running
// list follows any change made here.
template<typename F>
void SessionFeed::updateAgent(qsizetype index, F change)
{
    SubagentRun run = m_data.agents[index];
    change(run);
    if (run == m_data.agents[index])
        return;
    countAgent(index, m_data.agents[index].status, run.status);
    m_data.agents[index] = std::move(run);
    m_replacedAgents.append(index);
}

// Finds the row being typed, normally straight from the hint and without a search. Gives -1 when
// there is no live id or no such row. The id at the hint is checked, because an index alone could
// point at another row.
qsizetype SessionFeed::findLiveRow(const std::optional<QString>& id, qsizetype& hint) const
{
    if (!id)
        return -1;
    if (hint >= 0 && hint < m_data.rows.size() && m_data.rows[hint].id() == *id)
        return hint;
    // The hint is lost only when the rows were swapped under it; fall back to a scan.
    for (qsizetype i = 0; i < m_data.rows.size(); ++i) {
        if (m_data.rows[i].id() == *id) {
            hint = i;
            return i;
        }
    }
    return -1;
}

// Books a nested event as a step of the run it belongs to. A parent without a known run is
// ignored. Text and thinking pass no tool name, so the last tool stays the one that was really
// called.
void SessionFeed::countChildStep(const std::optional<QString>& parent, const QDateTime& date, const QString& toolName)
{
    if (!parent)
        return;
    const auto it = m_data.agentIndex.constFind(*parent);
    if (it == m_data.agentIndex.constEnd())
        return;
    updateAgent(*it, [&](SubagentRun& run) {
        ++run.steps;
        run.lastActivity = date;
        if (!toolName.isEmpty())
            run.lastTool = toolName;
    });
}

// Only the waiting state is left here. An idle or failed session stays so when a late decision
// arrives.
void SessionFeed::settleWhenNothingPending()
{
    if (m_data.pendingPermissions.isEmpty() && !m_data.pendingQuestion && m_data.state == SessionState::waitingPermission)
        setStateValue(SessionState::running);
}

// --- live rows

template<typename Row>
void SessionFeed::appendDelta(const QString& text, std::optional<QString>& liveId, qsizetype& hint,
                              QLatin1StringView prefix)
{
    if (text.isEmpty())
        return;
    Mutation batch(*this);
    const qsizetype index = findLiveRow(liveId, hint);
    if (index >= 0) {
        // Grown in place: copying the row out and back would copy the whole text per delta.
        if (Row* row = m_data.rows[index].template as<Row>()) {
            row->text.append(text);
            // Text arriving for a row no longer marked as streaming opens it again. The flag
            // enters the tally, so the row is counted out before and in after.
            if (!row->isStreaming) {
                countRow(m_data.rows[index], -1);
                row->isStreaming = true;
                countRow(m_data.rows[index], 1);
            }
            m_replacedRows.append(index);
            setStateValue(SessionState::running);
            return;
        }
    }
    const qsizetype count = m_data.rows.size();
    // Deltas do not move the cursor, so the row count keeps ids apart: with cursor 41 and 7 rows
    // the id is "live-text-41-7". The count is also the new row's index, hence the hint.
    QString id = prefix + QString::number(m_data.cursor) + u'-' + QString::number(count);
    liveId = id;
    hint = count;
    appendRow(Row{std::move(id), text, m_now(), true});
    setStateValue(SessionState::running);
}

void SessionFeed::appendTextDelta(const QString& text)
{
    appendDelta<FeedRow::Assistant>(text, m_data.streamingAssistantId, m_assistantHint, "live-text-"_L1);
}

void SessionFeed::appendThinkingDelta(const QString& text)
{
    appendDelta<FeedRow::Thinking>(text, m_data.streamingThinkingId, m_thinkingHint, "live-think-"_L1);
}

// Ends typing and keeps the text as far as it got. Id and hint are forgotten even if no row was
// found, so the next delta starts a new row.
template<typename Row>
void SessionFeed::endLiveRow(std::optional<QString>& liveId, qsizetype& hint)
{
    const qsizetype index = findLiveRow(liveId, hint);
    if (index >= 0 && m_data.rows[index].template as<Row>())
        updateRow(index, [](FeedRow& row) { row.template as<Row>()->isStreaming = false; });
    liveId.reset();
    hint = -1;
}

// Called when something else takes its place in the feed, such as a prompt, a tool call or a
// result. Later deltas then begin below it and do not grow a row above.
void SessionFeed::finishStreaming()
{
    Mutation batch(*this);
    endLiveRow<FeedRow::Assistant>(m_data.streamingAssistantId, m_assistantHint);
    endLiveRow<FeedRow::Thinking>(m_data.streamingThinkingId, m_thinkingHint);
}

// Puts a finished text in the feed by one of three ways: as a sub-agent's nested row, in place of
// the live row, or as a new row at the end.
template<typename Row>
void SessionFeed::finalText(const RelayEvent& event, std::optional<QString>& liveId, qsizetype& hint,
                            const QString& rowId, const QDateTime& date, const std::optional<QString>& parent)
{
    // A sub-agent's text leaves the live row alone, because that row is typed by the main agent
    // and may still be growing. The new row is not streaming, so setting its parent after the
    // append does not shift the hanging count.
    if (parent) {
        appendRow(Row{rowId, kept(event.text()), date, false});
        setRowParent(rowId, *parent);
        countChildStep(parent, date);
        return;
    }
    const qsizetype index = findLiveRow(liveId, hint);
    if (index >= 0 && m_data.rows[index].template as<Row>()) {
        // The final text replaces the typed one whole; the row keeps its live id and place.
        const QString id = *liveId;
        updateRow(index, [&](FeedRow& row) { row = Row{id, kept(event.text()), date, false}; });
        liveId.reset();
        hint = -1;
        return;
    }
    appendRow(Row{rowId, kept(event.text()), date, false});
}

// --- events

void SessionFeed::apply(const RelayEvent& event)
{
    if (event.seq <= m_data.cursor)
        return;
    Mutation batch(*this);
    // Moved on before the event is looked at, so events that are ignored below count as seen too.
    m_data.cursor = event.seq;
    // Tool rows take their tool-use id, so most events need no id of their own.
    const auto rowId = [&event] { return u"e"_s + QString::number(event.seq); };
    const QDateTime date = event.date();
    // Events without this figure leave the last known one in place.
    if (const std::optional<ContextFill> fill = event.contextFill())
        m_data.context = *fill;
    // Present when the event comes from inside a sub-agent; it names the tool call that started
    // it.
    const std::optional<QString> parent = event.payloadString(u"parentToolUseId"_s);

    switch (event.type) {
    case RelayEventType::user:
        finishStreaming();
        appendRow(FeedRow::User{rowId(), kept(event.text()), date, kept(event.author())});
        break;
    case RelayEventType::text:
        finalText<FeedRow::Assistant>(event, m_data.streamingAssistantId, m_assistantHint, rowId(), date, parent);
        break;
    case RelayEventType::thinking:
        finalText<FeedRow::Thinking>(event, m_data.streamingThinkingId, m_thinkingHint, rowId(), date, parent);
        break;
    case RelayEventType::toolUse:
        applyToolUse(event, date, parent);
        break;
    case RelayEventType::toolResult:
        applyToolResult(event, date, parent);
        break;
    case RelayEventType::permissionRequest: {
        const std::optional<QString> requestId = event.requestId();
        // Without an id no decision could be matched to the request, and the session would wait
        // with no way to settle it.
        if (!requestId)
            break;
        const JSONValue* input = event.payload.member(u"input"_s);
        m_data.pendingPermissions.append(PendingPermission{kept(*requestId), kept(event.toolName()),
                                                           kept(event.toolDisplay()), input ? kept(*input) : JSONValue(),
                                                           date});
        m_permissionsTouched = true;
        setStateValue(SessionState::waitingPermission);
        break;
    }
    case RelayEventType::permissionDecision:
        if (const std::optional<QString> requestId = event.requestId()) {
            // Permissions and questions are settled by the same event, so both are searched for
            // the id. A decision for an unknown request changes nothing but may still end a wait
            // with nothing left open.
            if (m_data.pendingPermissions.removeIf([&](const PendingPermission& p) { return p.requestId == *requestId; }))
                m_permissionsTouched = true;
            if (m_data.pendingQuestion && m_data.pendingQuestion->requestId == *requestId) {
                m_data.pendingQuestion.reset();
                m_questionTouched = true;
            }
        }
        settleWhenNothingPending();
        break;
    case RelayEventType::question: {
        const std::optional<QString> requestId = event.requestId();
        if (!requestId)
            break;
        finishStreaming();
        PendingQuestion question{*requestId, event.questions()};
        // The same question sent again is not announced a second time. The state is set in either
        // case.
        if (m_data.pendingQuestion != question) {
            m_data.pendingQuestion = std::move(question);
            m_questionTouched = true;
        }
        setStateValue(SessionState::waitingPermission);
        break;
    }
    case RelayEventType::taskProgress:
        applyTaskProgress(event, date);
        break;
    case RelayEventType::result:
        finishStreaming();
        appendRow(FeedRow::Result{rowId(), kept(event.text()), date, event.resultCost(), event.resultTokens(), event.durationMs()});
        setStateValue(SessionState::idle);
        // Runs sent to the background are not in the running list, so they stay open past the end
        // of the turn.
        settleRunningAgents(SubagentRun::Status::done, date);
        break;
    case RelayEventType::error: {
        finishStreaming();
        QString text = event.text();
        if (text.isEmpty())
            text = u"Ошибка"_s;
        appendRow(FeedRow::Error{rowId(), kept(text), date});
        // Agents still running are marked stopped and not failed: it is the session that broke
        // off, not their own work.
        setStateValue(SessionState::error);
        settleRunningAgents(SubagentRun::Status::stopped, date);
        break;
    }
    case RelayEventType::raw:
    case RelayEventType::unknown:
        break;
    }
}

// Adds the call as a row without output, to be filled in later by applyToolResult() through the
// tool index. A call without an id is dropped, since its result could not find it.
void SessionFeed::applyToolUse(const RelayEvent& event, const QDateTime& date, const std::optional<QString>& parent)
{
    finishStreaming();
    const std::optional<QString> toolUseId = event.toolUseId();
    if (!toolUseId)
        return;
    // The row, its index entries and its run share one copy of the id, made apart from the page.
    const QString id(toolUseId->constData(), toolUseId->size());
    ToolRow tool;
    tool.id = id;
    tool.name = kept(event.toolName());
    tool.display = kept(event.toolDisplay());
    if (const JSONValue* input = event.payload.member(u"input"_s))
        tool.input = kept(*input);
    tool.date = date;
    if (const std::optional<RelayEvent::EditStats> edit = event.editStats()) {
        tool.added = edit->added;
        tool.removed = edit->removed;
    }
    tool.isNested = parent.has_value();
    // Taken before the row is moved away, as the steps below still need the name.
    const QString name = tool.name;
    // Must come before the append: with 7 rows the new one gets index 7, which is the size at this
    // moment.
    m_data.toolIndex.insert(id, m_data.rows.size());
    appendRow(std::move(tool));
    if (parent) {
        setRowParent(id, *parent);
        countChildStep(parent, date, name);
    }
    // The row exists by now, and finishSubagent() will find the run under the same id as the row.
    if (isAgentTool(name))
        startSubagent(id, event, parent, date);
}

// Completes the row of an earlier call. A result whose call is not in the feed is dropped.
void SessionFeed::applyToolResult(const RelayEvent& event, const QDateTime& date, const std::optional<QString>& parent)
{
    const std::optional<QString> toolUseId = event.toolUseId();
    if (!toolUseId)
        return;
    const auto it = m_data.toolIndex.constFind(*toolUseId);
    if (it == m_data.toolIndex.constEnd() || *it < 0 || *it >= m_data.rows.size() || !m_data.rows[*it].as<ToolRow>())
        return;
    const qsizetype index = *it;
    const std::optional<JSONValue> content = event.payload[u"content"_s];
    const QString output = content ? content->displayText() : QString();
    // Changed in place: a copy of the row to compare against would copy the whole tool row and
    // leave the old one behind as a hole in the heap.
    ToolOutput toolOutput(output);
    const bool isError = event.isError();
    const std::optional<double> durationMs = event.durationMs();
    // Read through a const view, because the non-const index operator would detach a shared list
    // just to compare.
    const ToolRow* current = std::as_const(m_data.rows)[index].as<ToolRow>();
    if (!(current->output == toolOutput && current->isError == isError && current->durationMs == durationMs)) {
        // The row is counted out as pending and in again with its output. Without the pair the
        // call would stay in the tally as unfinished.
        countRow(m_data.rows[index], -1);
        ToolRow* tool = m_data.rows[index].as<ToolRow>();
        tool->output = std::move(toolOutput);
        tool->isError = isError;
        tool->durationMs = durationMs;
        countRow(m_data.rows[index], 1);
        m_replacedRows.append(index);
    }
    // A nested result is a sign of life from the parent run but not a new step; the step was
    // counted with the call.
    if (parent) {
        const auto run = m_data.agentIndex.constFind(*parent);
        if (run != m_data.agentIndex.constEnd())
            updateAgent(*run, [&](SubagentRun& r) { r.lastActivity = date; });
    }
    // The result of an agent's own call also ends its run, or marks it as sent to the background.
    if (m_data.agentIndex.contains(*toolUseId))
        finishSubagent(*toolUseId, event, output, date);
}

// Used by the controller before a decision is sent, so the event that later confirms it finds
// nothing to remove and causes no second signal.
void SessionFeed::removePermission(const QString& requestId)
{
    Mutation batch(*this);
    if (m_data.pendingPermissions.removeIf([&](const PendingPermission& p) { return p.requestId == requestId; }))
        m_permissionsTouched = true;
    // The pending question is not looked at here.
    if (m_data.pendingPermissions.isEmpty() && m_data.state == SessionState::waitingPermission)
        setStateValue(SessionState::running);
}

void SessionFeed::clearQuestion(const QString& requestId)
{
    Mutation batch(*this);
    if (m_data.pendingQuestion) {
        // Another question has come up since, so it and the state are left alone.
        if (m_data.pendingQuestion->requestId != requestId)
            return;
        m_data.pendingQuestion.reset();
        m_questionTouched = true;
    }
    settleWhenNothingPending();
}

// Puts back a request whose decision could not be sent. The id is checked first, as the request
// may already be in the list again. It goes to the end, with its original date.
void SessionFeed::restorePermission(const PendingPermission& permission)
{
    Mutation batch(*this);
    for (const PendingPermission& p : std::as_const(m_data.pendingPermissions))
        if (p.requestId == permission.requestId)
            return;
    m_data.pendingPermissions.append(permission);
    m_permissionsTouched = true;
    setStateValue(SessionState::waitingPermission);
}

void SessionFeed::restoreQuestion(const PendingQuestion& question)
{
    Mutation batch(*this);
    // A question that is already pending wins over the one being restored.
    if (m_data.pendingQuestion)
        return;
    m_data.pendingQuestion = question;
    m_questionTouched = true;
    setStateValue(SessionState::waitingPermission);
}

// --- sub-agent runs

void SessionFeed::startSubagent(const QString& toolUseId, const RelayEvent& event, const std::optional<QString>& parentId,
                                const QDateTime& date)
{
    if (m_data.agentIndex.contains(toolUseId))
        return;
    Mutation batch(*this);
    const JSONValue input = event.payload[u"input"_s].value_or(JSONValue());
    const QString description = input.stringValue(u"description"_s).value_or(QString());
    const std::optional<QString> subagentType = input.stringValue(u"subagent_type"_s);

    SubagentRun run;
    run.id = toolUseId;
    run.parentId = parentId;
    // A run started by another one is a level deeper: parent depth 0 gives 1. If the parent is
    // unknown, the depth keeps its default while the parent id is still stored.
    if (parentId) {
        const auto parent = m_data.agentIndex.constFind(*parentId);
        if (parent != m_data.agentIndex.constEnd())
            run.depth = m_data.agents[*parent].depth + 1;
    }
    // The title is the description, failing that the agent type, failing that a general word.
    run.title = kept(!description.isEmpty() ? description : subagentType ? *subagentType : u"Агент"_s);
    run.agentType = kept(subagentType);
    run.prompt = kept(input.stringValue(u"prompt"_s).value_or(QString()));
    run.status = SubagentRun::Status::running;
    run.startedAt = date;
    run.lastActivity = date;
    // Index and tally take the size before the append, which is the new run's position. As the
    // highest index so far it can go at the end without breaking the order.
    m_data.agentIndex.insert(toolUseId, m_data.agents.size());
    m_tally.runningAgents.append(m_data.agents.size());
    m_data.agents.append(std::move(run));
}

// Reads what the result of an agent's call says about its run. There are three outcomes: an error,
// a launch into the background, or a finished report.
void SessionFeed::finishSubagent(const QString& toolUseId, const RelayEvent& event, const QString& output,
                                 const QDateTime& date)
{
    const auto it = m_data.agentIndex.constFind(toolUseId);
    if (it == m_data.agentIndex.constEnd())
        return;
    Mutation batch(*this);
    const JSONValue* agent = event.payload.member(u"agent"_s);
    // Anything but an object is treated as if no details were given, and the text of the output
    // decides.
    if (agent && !agent->asObject())
        agent = nullptr;
    updateAgent(*it, [&](SubagentRun& run) {
        std::optional<QString> agentStatus;
        if (agent) {
            agentStatus = agent->stringValue(u"status"_s);
            if (std::optional<QString> model = agent->stringValue(u"model"_s))
                run.model = kept(model);
            if (std::optional<QString> agentType = agent->stringValue(u"agentType"_s))
                run.agentType = kept(agentType);
        }
        if (event.isError()) {
            // Hitting the limit means the agent did not get to work, which counts as stopped;
            // other errors count as failed.
            run.status = output.contains("Concurrent subagent limit"_L1) ? SubagentRun::Status::stopped
                                                                         : SubagentRun::Status::failed;
            if (!run.finishedAt)
                run.finishedAt = date;
            run.report = kept(output);
            return;
        }
        // A status in the details decides alone; the wording of the output is looked at when there
        // is none. With status "async_launched" the run goes to background and gets no end time or
        // report.
        const bool launched = agentStatus ? (*agentStatus == "async_launched"_L1 || *agentStatus == "remote_launched"_L1)
                                          : output.startsWith("Async agent launched"_L1);
        if (launched) {
            // Sent away to work on its own: still open, nothing else known yet.
            if (run.status == SubagentRun::Status::running)
                run.status = SubagentRun::Status::background;
            return;
        }
        // A status that is already final is kept, for instance one reported earlier by a progress
        // event. The same goes for the end time: the first one stays.
        if (run.isOpen())
            run.status = SubagentRun::Status::done;
        if (!run.finishedAt)
            run.finishedAt = date;
        run.report = kept(subagentReport(output));
        // Figures missing here leave those from earlier progress events in place.
        if (agent) {
            if (const std::optional<qint64> tokens = agent->intValue(u"tokens"_s))
                run.tokens = tokens;
            if (const std::optional<qint64> toolUses = agent->intValue(u"toolUses"_s))
                run.toolUses = toolUses;
            if (const std::optional<double> durationMs = agent->doubleValue(u"durationMs"_s))
                run.durationMs = durationMs;
        }
    });
}

// Closes the runs still marked running when the turn ends, whose own results did not arrive.
// Background runs are left alone.
void SessionFeed::settleRunningAgents(SubagentRun::Status status, const QDateTime& date)
{
    if (m_tally.runningAgents.isEmpty())
        return;
    Mutation batch(*this);
    // Each update takes its run off the list.
    const QList<qsizetype> running = m_tally.runningAgents;
    for (const qsizetype i : running) {
        updateAgent(i, [&](SubagentRun& run) {
            run.status = status;
            if (!run.finishedAt)
                run.finishedAt = date;
        });
    }
}

// Updates a run from a progress event. Fields that are absent keep their value, so an event may
// carry just part of the figures.
void SessionFeed::applyTaskProgress(const RelayEvent& event, const QDateTime& date)
{
    Mutation batch(*this);
    const JSONValue& payload = event.payload;
    const std::optional<QString> taskId = payload.stringValue(u"taskId"_s);
    const std::optional<QString> toolUseId = payload.stringValue(u"toolUseId"_s);
    // Remembered for later events that name the task alone: after one with task "t1" and call
    // "u9", an event with just "t1" reaches run "u9". This happens before the run is looked up, so
    // the link is kept even if the run is not known yet.
    if (taskId && toolUseId && !taskId->isEmpty())
        m_data.taskAgent.insert(kept(*taskId), kept(*toolUseId));

    std::optional<QString> runId = toolUseId;
    if (!runId && taskId) {
        const auto known = m_data.taskAgent.constFind(*taskId);
        if (known != m_data.taskAgent.constEnd())
            runId = *known;
    }
    // An event that leads to no run is dropped here or just below, after its link was stored.
    if (!runId)
        return;
    const auto it = m_data.agentIndex.constFind(*runId);
    if (it == m_data.agentIndex.constEnd())
        return;

    updateAgent(*it, [&](SubagentRun& run) {
        run.lastActivity = date;
        if (const std::optional<qint64> tokens = payload.intValue(u"tokens"_s))
            run.tokens = tokens;
        if (const std::optional<qint64> toolUses = payload.intValue(u"toolUses"_s))
            run.toolUses = toolUses;
        if (const std::optional<double> durationMs = payload.doubleValue(u"durationMs"_s))
            run.durationMs = durationMs;
        // An empty text is treated like a missing one, so it does not wipe what an earlier event
        // said.
        const auto setText = [&](std::optional<QString>& field, const QString& key) {
            std::optional<QString> text = payload.stringValue(key);
            if (text && !text->isEmpty())
                field = kept(text);
        };
        setText(run.lastTool, u"lastTool"_s);
        setText(run.summary, u"summary"_s);
        setText(run.agentType, u"agentType"_s);

        const QString phase = payload.stringValue(u"phase"_s).value_or(QString());
        if (phase == "started"_L1) {
            // Only a running agent is moved to the background. A late "started" does not reopen a
            // run that has ended.
            if (payload.boolValue(u"background"_s).value_or(false) && run.status == SubagentRun::Status::running)
                run.status = SubagentRun::Status::background;
        } else if (phase == "done"_L1 || phase == "updated"_L1) {
            const std::optional<QString> word = payload.stringValue(u"status"_s);
            // A missing or unrecognised word leaves status and end time as they were, while the
            // figures read above still count.
            if (const std::optional<SubagentRun::Status> status = word ? SubagentRun::statusFromTaskStatus(*word) : std::nullopt) {
                run.status = *status;
                if (!run.finishedAt)
                    run.finishedAt = date;
            }
        }
    });
}

} // namespace zuvex
