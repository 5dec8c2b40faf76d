#include "App/Session/SessionFeedModel.h"

#include "App/Session/FeedRowPainters.h"
#include "ZuvexCore/Live/SessionFeed.h"

#include <algorithm>

namespace zuvex {

SessionFeedModel::SessionFeedModel(SessionFeed* feed, std::optional<QString> parentId, QObject* parent)
    : FeedViewModel(parent), m_feed(feed), m_parentId(std::move(parentId)), m_look(std::make_shared<FeedLook>())
{
    connect(feed, &SessionFeed::rowsAppended, this, &SessionFeedModel::onRowsAppended);
    connect(feed, &SessionFeed::rowsReplaced, this, &SessionFeedModel::onRowsReplaced);
    connect(feed, &SessionFeed::rowsRemoved, this, &SessionFeedModel::onRowsRemoved);
    connect(feed, &SessionFeed::agentsAppended, this, &SessionFeedModel::onAgentsChanged);
    connect(feed, &SessionFeed::agentsReplaced, this, &SessionFeedModel::onAgentsChanged);
    connect(feed, &SessionFeed::agentsRemoved, this, [this] { Q_EMIT reset(); });
    // A feed that goes away (its chat closed first) leaves an empty view, not dangling rows.
    connect(feed, &QObject::destroyed, this, [this] {
        m_shown.clear();
        Q_EMIT reset();
    });
    rebuild();
}

SessionFeedModel::~SessionFeedModel() = default;

void SessionFeedModel::setLook(FeedLook look)
{
    m_look = std::make_shared<const FeedLook>(std::move(look));
    Q_EMIT reset();
}

bool SessionFeedModel::shows(qsizetype feedIndex) const
{
    const QString parent = m_feed->rowParent().value(m_feed->rows()[feedIndex].id());
    return m_parentId ? parent == *m_parentId : parent.isEmpty();
}

void SessionFeedModel::rebuild()
{
    m_shown.clear();
    if (!m_feed)
        return;
    for (qsizetype i = 0; i < m_feed->rows().size(); ++i)
        if (shows(i))
            m_shown.append(i);
}

qsizetype SessionFeedModel::shownIndex(qsizetype feedIndex) const
{
    const auto it = std::lower_bound(m_shown.cbegin(), m_shown.cend(), feedIndex);
    return it != m_shown.cend() && *it == feedIndex ? qsizetype(it - m_shown.cbegin()) : -1;
}

QString SessionFeedModel::rowId(qsizetype index) const
{
    return m_feed->rows()[m_shown[index]].id();
}

const SubagentRun* SessionFeedModel::runOf(qsizetype index) const
{
    const FeedRow& row = m_feed->rows()[m_shown[index]];
    if (row.kind() != FeedRow::Kind::tool)
        return nullptr;
    const auto it = m_feed->agentIndex().constFind(row.id());
    return it == m_feed->agentIndex().constEnd() ? nullptr : &m_feed->agents()[*it];
}

std::unique_ptr<FeedRowPainter> SessionFeedModel::painter(qsizetype index, quint32 state) const
{
    return FeedRowPainters::make(m_feed->rows()[m_shown[index]], runOf(index), state, m_look);
}

bool SessionFeedModel::refresh(FeedRowPainter& painter, qsizetype index) const
{
    return FeedRowPainters::refresh(painter, m_feed->rows()[m_shown[index]], runOf(index));
}

qreal SessionFeedModel::estimate(qsizetype index, qreal width) const
{
    return FeedRowPainters::estimate(m_feed->rows()[m_shown[index]], runOf(index), width, *m_look);
}

void SessionFeedModel::onRowsAppended(qsizetype first, qsizetype count)
{
    const qsizetype before = m_shown.size();
    for (qsizetype i = first; i < first + count; ++i)
        if (shows(i))
            m_shown.append(i);
    if (m_shown.size() > before)
        Q_EMIT rowsInserted(before, m_shown.size() - before);
}

void SessionFeedModel::onRowsReplaced(qsizetype first, qsizetype count)
{
    for (qsizetype i = first; i < first + count; ++i)
        if (const qsizetype shown = shownIndex(i); shown >= 0)
            Q_EMIT rowsChanged(shown, 1);
}

void SessionFeedModel::onRowsRemoved(qsizetype first, qsizetype count)
{
    Q_UNUSED(first);
    Q_UNUSED(count);
    const QList<qsizetype> old = m_shown;
    rebuild();
    // Removal is rare (a feed rebuilt from the console's record): the view starts over.
    if (old != m_shown)
        Q_EMIT reset();
}

void SessionFeedModel::onAgentsChanged(qsizetype first, qsizetype count)
{
    for (qsizetype a = first; a < first + count && a < m_feed->agents().size(); ++a) {
        const auto it = m_feed->toolIndex().constFind(m_feed->agents()[a].id);
        if (it == m_feed->toolIndex().constEnd())
            continue;
        if (const qsizetype shown = shownIndex(*it); shown >= 0)
            Q_EMIT rowsChanged(shown, 1);
    }
}

} // namespace zuvex
