#pragma once

#include "App/Kit/FeedRowPainter.h"
#include "App/Session/FeedLook.h"

#include <QList>
#include <QPointer>

#include <memory>
#include <optional>

namespace zuvex {

class SessionFeed;
struct SubagentRun;

//! The rows of one chat feed as a feed view shows them: the top-level rows, or the rows of one
//! sub-agent's own work, with "Agent"/"Task" calls whose run the feed holds drawn as agent
//! cards. The feed's row and run signals become per-row changes of the view.
class SessionFeedModel final : public FeedViewModel
{
    Q_OBJECT

public:
    //! With `parentId` the rows of that sub-agent; without it the rows no sub-agent produced.
    explicit SessionFeedModel(SessionFeed* feed, std::optional<QString> parentId = std::nullopt,
                              QObject* parent = nullptr);
    ~SessionFeedModel() override;

    //! Restyles every row (a new appearance, accent, text scale or owner name).
    void setLook(FeedLook look);
    const FeedLook& look() const { return *m_look; }

    //! The feed row shown at a view index.
    qsizetype feedIndex(qsizetype index) const { return m_shown.value(index, -1); }

    qsizetype count() const override { return m_shown.size(); }
    QString rowId(qsizetype index) const override;
    std::unique_ptr<FeedRowPainter> painter(qsizetype index, quint32 state) const override;
    bool refresh(FeedRowPainter& painter, qsizetype index) const override;
    qreal estimate(qsizetype index, qreal width) const override;

private:
    bool shows(qsizetype feedIndex) const;
    const SubagentRun* runOf(qsizetype index) const;
    //! The view index of a feed row, or -1 when it is not shown.
    qsizetype shownIndex(qsizetype feedIndex) const;
    void rebuild();

    void onRowsAppended(qsizetype first, qsizetype count);
    void onRowsReplaced(qsizetype first, qsizetype count);
    void onRowsRemoved(qsizetype first, qsizetype count);
    void onAgentsChanged(qsizetype first, qsizetype count);

    QPointer<SessionFeed> m_feed;
    std::optional<QString> m_parentId;
    std::shared_ptr<const FeedLook> m_look;
    //! Feed indices of the rows shown, ascending.
    QList<qsizetype> m_shown;
};

} // namespace zuvex
