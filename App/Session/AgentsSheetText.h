#pragma once

#include "ZuvexCore/Live/SubagentRun.h"
#include "ZuvexCore/Relay/ContextFill.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace zuvex {

//! One request to show the agents sheet; a fresh id per request, so that asking again for the
//! same path shows the sheet anew. An empty path is the map alone.
struct AgentsRoute
{
    QUuid id;
    QStringList path;

    static AgentsRoute make(QStringList path) { return {QUuid::createUuid(), std::move(path)}; }
};

//! The sheet's navigation: the map beneath, then one feed page per agent id of the path.
class AgentsPath
{
public:
    explicit AgentsPath(QStringList path = {}) : m_path(std::move(path)) {}

    const QStringList& ids() const { return m_path; }
    //! The map is on screen.
    bool atMap() const { return m_path.isEmpty(); }
    void push(const QString& agentId) { m_path.append(agentId); }
    //! Leaves the page on screen; false at the map, where there is nothing to go back to.
    bool back();

private:
    QStringList m_path;
};

//! "агент", "агента" or "агентов" for a count.
QString agentCountNoun(qint64 count);
//! The map's header: "3 агента · работает 1 · нажмите, чтобы открыть".
QString agentsHeaderText(const QList<SubagentRun>& agents, const QDateTime& now);
//! The figure line of the chat's own row: model, context use, or "основной агент".
QString mainAgentText(const std::optional<QString>& model, const std::optional<ContextFill>& context);
//! The title of a page: "Карта агентов" for the map, the run's title, or "Агент" when the chat
//! holds no such run.
QString agentsPageTitle(const std::optional<SubagentRun>& run, bool map = false);

//! Where a sub-agent's row sits on the map.
struct AgentMapIndent
{
    static constexpr qreal step = 18;

    //! The card's leading indent.
    static qreal card(qint64 depth) { return qreal(depth + 1) * step; }
    //! Where the tree connector's vertical line stands.
    static qreal connector(qint64 depth) { return qreal(depth) * step + 8; }
};

//! What an agent's feed page shows besides the agent's rows.
struct AgentFeedPage
{
    //! The waiting line, while the run is active and has no rows yet.
    static bool waits(const SubagentRun& run, qsizetype rows, const QDateTime& now);
    static bool showsPrompt(const SubagentRun& run) { return !run.prompt.isEmpty(); }
    static bool showsReport(const SubagentRun& run) { return run.report && !run.report->isEmpty(); }
    //! "· explorer" after the status word, or empty.
    static QString typePart(const SubagentRun& run);
    //! "· sonnet" after the type, or empty.
    static QString modelPart(const SubagentRun& run);

    static QString waitingText();
    static QString promptTitle();
    static QString reportTitle();
    static QString missingText();
};

} // namespace zuvex
