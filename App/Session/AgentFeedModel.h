#pragma once

#include "App/Kit/FeedRowPainter.h"
#include "App/Session/FeedLook.h"

#include <QPointer>
#include <QString>

#include <memory>

namespace zuvex {

class SessionFeed;
class SessionFeedModel;
struct SubagentRun;

//! The rows of one sub-agent's feed page: its header, the waiting line while it has no rows,
//! the rows of its own work as they stream in (nested sub-agents as cards), and its report.
//! A chat without that run gives one row that says so.
class AgentFeedModel final : public FeedViewModel
{
    Q_OBJECT

public:
    //! The page's own rows, in the order they can appear.
    enum class Part { header, waiting, row, report, missing };

    AgentFeedModel(SessionFeed* feed, QString agentId, QObject* parent = nullptr);
    ~AgentFeedModel() override;

    const QString& agentId() const { return m_agentId; }
    //! The model of the agent's own rows, which this one shows after its header.
    SessionFeedModel* rows() const { return m_rows; }
    void setLook(FeedLook look);

    Part part(qsizetype index) const;
    //! The run as the feed holds it now, or null.
    const SubagentRun* run() const;

    qsizetype count() const override;
    QString rowId(qsizetype index) const override;
    std::unique_ptr<FeedRowPainter> painter(qsizetype index, quint32 state) const override;
    bool refresh(FeedRowPainter& painter, qsizetype index) const override;
    qreal estimate(qsizetype index, qreal width) const override;
    bool rowsComing() const override;

private:
    struct Shape
    {
        bool found = false;
        bool waiting = false;
        bool report = false;

        bool operator==(const Shape&) const = default;
    };

    Shape shapeNow() const;
    //! Takes the shape of the feed; true (and the view starts over) when it changed.
    bool reshape();
    qsizetype firstRow() const { return m_shape.waiting ? 2 : 1; }
    void onAgentsChanged(qsizetype first, qsizetype count);

    QPointer<SessionFeed> m_feed;
    QString m_agentId;
    SessionFeedModel* m_rows;
    std::shared_ptr<const FeedLook> m_look;
    Shape m_shape;
};

} // namespace zuvex
