#pragma once

#include "ZuvexCore/Relay/SessionState.h"
#include "ZuvexCore/Support/Json.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace zuvex {

//! One chat of the console's overview of what waits, runs or just finished.
struct NowItem
{
    QString id; //!< the chat's agent session id
    QString projectId;
    QString title;
    SessionState state = SessionState::idle;
    double since = 0; //!< ms since 1970: the state holds since then
    std::optional<QString> activity;
    std::optional<QString> question;
    std::optional<QString> summary;
    double updatedAt = 0;

    QDateTime sinceDate() const;
    QDateTime updatedDate() const;
    bool operator==(const NowItem&) const = default;
};
BOOST_DESCRIBE_STRUCT(NowItem, (), (id, projectId, title, state, since, activity, question, summary, updatedAt))

//! The chats waiting for the owner, running, and recently finished, across all projects.
struct NowSnapshot
{
    QList<NowItem> waiting;
    QList<NowItem> running;
    QList<NowItem> recent;

    bool isQuiet() const { return waiting.isEmpty() && running.isEmpty() && recent.isEmpty(); }
    bool operator==(const NowSnapshot&) const = default;
};
BOOST_DESCRIBE_STRUCT(NowSnapshot, (), (waiting, running, recent))

} // namespace zuvex
