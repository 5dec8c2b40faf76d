#pragma once

#include "ZuvexCore/Live/SubagentRun.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QList>
#include <QPointer>

namespace zuvex {

class PulseDot;
class SessionFeed;

//! The composer's button that counts the chat's sub-agents and opens the agents map; absent
//! while the chat has none.
class AgentsButton final : public QAbstractButton
{
    Q_OBJECT

public:
    explicit AgentsButton(SessionFeed* feed, QWidget* parent = nullptr);

    static qsizetype activeCount(const QList<SubagentRun>& agents, const QDateTime& now);
    //! "Агенты: 4 за разговор", "Агенты · 2", or empty when the chat has no sub-agent.
    static QString text(const QList<SubagentRun>& agents, const QDateTime& now);
    static QString helpText();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    QPointer<SessionFeed> m_feed;
    PulseDot* m_dot;
    QString m_text;
};

} // namespace zuvex
