/*
 * Maps the rows of a growing feed to the indices of a view: m_shown lists the feed rows of one
 * parent, m_first cuts off those before the window, and head() shifts the rest by one when an
 * extra row stands on top. Appends go straight to appendShown() or, in a burst, wait until
 * publishHeld() passes them on. Row contents are read from the feed when a view asks for them; the
 * model keeps indices only. State is set before the matching signal goes out, because a slot may
 * call count() or painter() at once.
 */
#include "App/Session/SessionFeedModel.h"

#include "App/Session/FeedExtraRows.h"
#include "App/Session/FeedRowPainters.h"
#include "ZuvexCore/Live/SessionController.h"
#include "ZuvexCore/Live/SessionFeed.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace zuvex {

SessionFeedModel::SessionFeedModel(SessionFeed* feed, std::optional<QString> parentId, Clock* clock, QObject* parent)
    : FeedViewModel(parent), m_feed(feed), m_parentId(std::move(parentId)), m_look(std::make_shared<FeedLook>()),
      m_clock(clock)
{
    connect(feed, &SessionFeed::rowsAppended, this, &SessionFeedModel::onRowsAppended);
    connect(feed, &SessionFeed::rowsReplaced, this, &SessionFeedModel::onRowsReplaced);
    connect(feed, &SessionFeed::rowsRemoved, this, &SessionFeedModel::onRowsRemoved);
    connect(feed, &SessionFeed::agentsAppended, this, &SessionFeedModel::onAgentsChanged);
    connect(feed, &SessionFeed::agentsReplaced, this, &SessionFeedModel::onAgentsChanged);
    // Runs are drawn inside tool rows, so a removed run can change how such a row looks although
    // no row went away.
    connect(feed, &SessionFeed::agentsRemoved, this, [this] { Q_EMIT reset(); });
    // A feed that goes away (its chat closed first) leaves an empty view, not dangling rows.
    connect(feed, &QObject::destroyed, this, [this] {
        dropHeld();
        m_burst = false;
        m_quietCheck.reset();
        m_shown.clear();
        m_first = 0;
        m_extra = Extra::none;
        m_extraKey.clear();
        Q_EMIT reset();
    });
    rebuild();
}

SessionFeedModel::~SessionFeedModel() = default;

void SessionFeedModel::setLook(FeedLook look)
{
    // A new object instead of a change in place: whoever still shares the old look keeps it
    // unaltered.
    m_look = std::make_shared<const FeedLook>(std::move(look));
    Q_EMIT reset();
}

void SessionFeedModel::setWindow(std::optional<qsizetype> window)
{
    if (window)
        window = std::max<qsizetype>(*window, 0);
    if (window == m_window)
        return;
    // With 1000 rows and a window of 300, m_first is 700. Widening to 600 makes it 400, and the
    // 300 rows between are inserted just below the extra row, which is still there; syncExtra()
    // then updates its text, or removes it once nothing is hidden.
    const qsizetype before = m_first;
    m_window = window;
    const qsizetype first = firstFor(m_shown.size());
    if (first > before) {
        // Only a host that narrows its window gets here; the view starts over.
        rebuild();
        Q_EMIT reset();
        return;
    }
    if (first < before) {
        m_first = first;
        Q_EMIT rowsInserted(head(), before - first);
    }
    syncExtra();
}

void SessionFeedModel::showEarlier()
{
    if (m_window)
        setWindow(*m_window + pageSize);
}

void SessionFeedModel::setPlaceholder(std::optional<Placeholder> placeholder)
{
    if (placeholder == m_placeholder)
        return;
    m_placeholder = std::move(placeholder);
    syncExtra();
}

void SessionFeedModel::setStreamLive(bool live)
{
    if (live == m_streamLive)
        return;
    m_streamLive = live;
    if (!m_feed)
        return;
    // Only the rows still streaming say it.
    const QList<FeedRow>& rows = m_feed->rows();
    // Rows before m_first have no view index, so the loop starts at the window.
    for (qsizetype i = m_first; i < m_shown.size(); ++i) {
        const auto* assistant = rows[m_shown[i]].as<FeedRow::Assistant>();
        if (assistant && assistant->isStreaming)
            Q_EMIT rowsChanged(head() + i - m_first, 1);
    }
}

void SessionFeedModel::followStream(SessionController* controller)
{
    setStreamLive(controller->isConnected());
    connect(controller, &SessionController::isConnectedChanged, this,
            [this, controller] { setStreamLive(controller->isConnected()); });
}

qsizetype SessionFeedModel::firstFor(qsizetype size) const
{
    return m_window ? std::max<qsizetype>(0, size - *m_window) : 0;
}

SessionFeedModel::Extra SessionFeedModel::extraNow() const
{
    // Hidden rows win over the placeholder. The placeholder asks whether the whole feed is empty,
    // not m_shown: a feed holding only sub-agent rows shows none.
    if (m_first > 0)
        return Extra::earlier;
    if (m_placeholder && m_feed && m_feed->rows().isEmpty())
        return Extra::placeholder;
    return Extra::none;
}

// Reads m_extra, so that must be set first. The leading digit makes a change of the loaded flag
// alone give a different key.
QString SessionFeedModel::extraKey() const
{
    switch (m_extra) {
    case Extra::none: return {};
    case Extra::earlier: return FeedExtraRows::earlierText(m_first);
    case Extra::placeholder:
        return (m_placeholder->loaded ? u"1"_s : u"0"_s) + m_placeholder->projectName;
    }
    return {};
}

void SessionFeedModel::syncExtra()
{
    const Extra wanted = extraNow();
    if (wanted == m_extra) {
        const QString key = extraKey();
        if (m_extra != Extra::none && key != m_extraKey) {
            m_extraKey = key;
            Q_EMIT rowsChanged(0, 1);
        }
        return;
    }
    // One extra row gives way to another in two steps, removal then insertion, so that head()
    // agrees with each signal as it is sent.
    if (m_extra != Extra::none) {
        m_extra = Extra::none;
        m_extraKey.clear();
        Q_EMIT rowsRemoved(0, 1);
    }
    if (wanted != Extra::none) {
        m_extra = wanted;
        m_extraKey = extraKey();
        Q_EMIT rowsInserted(0, 1);
    }
}

bool SessionFeedModel::shows(qsizetype feedIndex) const
{
    // A row without an entry yields an empty parent, which is what marks it as top-level.
    const QString parent = m_feed->rowParent().value(m_feed->rows()[feedIndex].id());
    return m_parentId ? parent == *m_parentId : parent.isEmpty();
}

// Emits nothing; a caller with a view attached has to announce the outcome. The extra row is
// decided last because it depends on m_first.
void SessionFeedModel::rebuild()
{
    // Every row of the feed is looked at again, held ones too.
    dropHeld();
    m_shown.clear();
    m_first = 0;
    if (m_feed) {
        for (qsizetype i = 0; i < m_feed->rows().size(); ++i)
            if (shows(i))
                m_shown.append(i);
        m_first = firstFor(m_shown.size());
    }
    m_extra = extraNow();
    m_extraKey = extraKey();
}

qsizetype SessionFeedModel::shownIndex(qsizetype feedIndex) const
{
    // The binary search relies on m_shown being ascending. With m_shown 2, 5, 9, m_first 1 and one
    // extra row, feed row 5 is at view index 1, while row 2 lies above the window and gives -1.
    const auto it = std::lower_bound(m_shown.cbegin() + m_first, m_shown.cend(), feedIndex);
    return it != m_shown.cend() && *it == feedIndex ? head() + qsizetype(it - m_shown.cbegin()) - m_first : -1;
}

qsizetype SessionFeedModel::feedIndex(qsizetype index) const
{
    if (index < head() || index >= count())
        return -1;
    return m_shown[m_first + index - head()];
}

qsizetype SessionFeedModel::count() const
{
    return head() + m_shown.size() - m_first;
}

QString SessionFeedModel::rowId(qsizetype index) const
{
    if (index < head())
        return m_extra == Extra::earlier ? earlierRowId : placeholderRowId;
    return m_feed->rows()[feedIndex(index)].id();
}

// The index must be that of a feed row, so callers deal with the extra row first. The result
// points into the feed's own list of runs and must not be kept across changes to it.
const SubagentRun* SessionFeedModel::runOf(qsizetype index) const
{
    const FeedRow& row = m_feed->rows()[feedIndex(index)];
    if (row.kind() != FeedRow::Kind::tool)
        return nullptr;
    const auto it = m_feed->agentIndex().constFind(row.id());
    return it == m_feed->agentIndex().constEnd() ? nullptr : &m_feed->agents()[*it];
}

std::unique_ptr<FeedRowPainter> SessionFeedModel::painter(qsizetype index, quint32 state) const
{
    if (index < head()) {
        if (m_extra == Extra::earlier)
            return FeedExtraRows::earlier(m_first, m_look);
        return FeedExtraRows::placeholder(m_placeholder->loaded, m_placeholder->projectName, m_look);
    }
    return FeedRowPainters::make(m_feed->rows()[feedIndex(index)], runOf(index), state, m_look, m_streamLive);
}

bool SessionFeedModel::refresh(FeedRowPainter& painter, qsizetype index) const
{
    if (index < head())
        return false;
    return FeedRowPainters::refresh(painter, m_feed->rows()[feedIndex(index)], runOf(index), m_streamLive);
}

qreal SessionFeedModel::estimate(qsizetype index, qreal width) const
{
    if (index < head())
        return FeedExtraRows::estimate(m_extra == Extra::earlier, *m_look);
    return FeedRowPainters::estimate(m_feed->rows()[feedIndex(index)], runOf(index), width, *m_look);
}

void SessionFeedModel::onRowsAppended(qsizetype first, qsizetype count)
{
    // Four appends of 100 rows at 0, 50, 90 and 130 ms bring m_appendRun to 3 and m_runRows to
    // 400, above pageSize, so the fourth starts a burst. The first append of a run counts as 0, as
    // none came soon before it.
    const std::chrono::milliseconds now = m_clock->now();
    const bool soon = m_lastAppend && now - *m_lastAppend < burstGap;
    m_appendRun = soon ? m_appendRun + 1 : 0;
    m_runRows = (soon ? m_runRows : 0) + count;
    m_lastAppend = now;
    // An event loop too busy to look for the quiet in time must not hold this one.
    if (m_burst && !soon)
        endBurst();
    if (!m_burst && m_appendRun >= burstAppends && m_runRows > pageSize) {
        m_burst = true;
        m_quietCheck = m_clock->schedule(burstGap, [this] { checkQuiet(); });
    }
    if (!m_burst) {
        appendShown(first, count);
        return;
    }
    // Held rows reach to the feed's end: these join them.
    if (m_heldFrom >= 0)
        return;
    m_heldFrom = first;
    // Continuing that example, rows were last shown at 90 ms, so at 130 ms the wait is 60 - 40 =
    // 20 ms. When the last showing is long past the difference is negative and is raised to 0.
    const auto wait = m_lastShown ? burstShow - (now - *m_lastShown) : std::chrono::milliseconds(0);
    m_showing = m_clock->schedule(std::max(wait, std::chrono::milliseconds(0)), [this] { publishHeld(); });
}

void SessionFeedModel::checkQuiet()
{
    // Appends do not restart this timer; it works out what is left of the gap. If the last append
    // came 30 ms ago, it looks again in 70 ms.
    const std::chrono::milliseconds since = m_clock->now() - *m_lastAppend;
    if (since < burstGap)
        m_quietCheck = m_clock->schedule(burstGap - since, [this] { checkQuiet(); });
    else
        endBurst();
}

void SessionFeedModel::endBurst()
{
    // Cleared before the held rows go out, so that rowsComing() is already false when the view
    // hears of them.
    m_burst = false;
    m_quietCheck.reset();
    publishHeld();
    Q_EMIT rowsSettled();
}

void SessionFeedModel::publishHeld()
{
    m_showing.reset();
    if (m_heldFrom < 0 || !m_feed)
        return;
    // The mark is cleared before any signal, so a nested call finds nothing held. The count comes
    // from the feed's present size and so takes in the batches that joined since.
    const qsizetype first = std::exchange(m_heldFrom, -1);
    appendShown(first, m_feed->rows().size() - first);
}

void SessionFeedModel::dropHeld()
{
    m_heldFrom = -1;
    m_showing.reset();
}

void SessionFeedModel::appendShown(qsizetype first, qsizetype count)
{
    m_lastShown = m_clock->now();
    // In steps, each announced with the model already in its state: the placeholder goes, the
    // oldest leave the window, the rows come at the end, the earlier-rows button follows. Of a
    // page larger than the window only the rows it keeps are announced: the view does no work
    // for rows that would leave again at once.
    syncExtra();
    QList<qsizetype> fresh;
    for (qsizetype i = first; i < first + count; ++i)
        if (shows(i))
            fresh.append(i);
    if (!fresh.isEmpty()) {
        // With a window of 300 and 290 rows shown, 20 fresh ones give windowFirst 10: ten rows
        // leave, then 20 are inserted after the remaining 280. With 500 fresh ones windowFirst is
        // 490: all 290 leave, and only the last 300 are announced. Until the final syncExtra(),
        // head() ignores the newly hidden rows, which keeps these indices right.
        const qsizetype windowFirst = firstFor(m_shown.size() + fresh.size());
        if (const qsizetype gone = std::min(windowFirst, m_shown.size()) - m_first; gone > 0) {
            m_first += gone;
            Q_EMIT rowsRemoved(head(), gone);
        }
        const qsizetype before = this->count();
        m_shown.append(fresh);
        m_first = std::max(m_first, windowFirst);
        if (this->count() > before)
            Q_EMIT rowsInserted(before, this->count() - before);
    }
    syncExtra();
}

void SessionFeedModel::onRowsReplaced(qsizetype first, qsizetype count)
{
    // Rows held back or above the window have no view index and are skipped; they are read from
    // the feed in their current state once shown.
    for (qsizetype i = first; i < first + count; ++i)
        if (const qsizetype shown = shownIndex(i); shown >= 0)
            Q_EMIT rowsChanged(shown, 1);
}

void SessionFeedModel::onRowsRemoved(qsizetype first, qsizetype count)
{
    Q_UNUSED(first);
    Q_UNUSED(count);
    const QList<qsizetype> old = m_shown;
    const qsizetype oldFirst = m_first;
    const Extra oldExtra = m_extra;
    const QString oldKey = m_extraKey;
    // A removal shifts the feed indices of all later rows, so the list is worked out anew instead
    // of patched.
    rebuild();
    // Removal is rare (a feed rebuilt from the console's record): the view starts over.
    if (old != m_shown || oldFirst != m_first || oldExtra != m_extra || oldKey != m_extraKey)
        Q_EMIT reset();
}

void SessionFeedModel::onAgentsChanged(qsizetype first, qsizetype count)
{
    for (qsizetype a = first; a < first + count && a < m_feed->agents().size(); ++a) {
        // A run shares its id with its tool row. If that row is not in the feed yet there is
        // nothing to repaint; once it is shown, runOf() finds the run.
        const auto it = m_feed->toolIndex().constFind(m_feed->agents()[a].id);
        if (it == m_feed->toolIndex().constEnd())
            continue;
        if (const qsizetype shown = shownIndex(*it); shown >= 0)
            Q_EMIT rowsChanged(shown, 1);
    }
}

} // namespace zuvex
