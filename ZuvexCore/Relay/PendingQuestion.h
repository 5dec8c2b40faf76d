#pragma once

#include "ZuvexCore/Relay/AgentQuestion.h"

#include <QList>
#include <QString>

namespace zuvex {

//! The questions of one open question request of the agent.
struct PendingQuestion
{
    QString requestId; //!< sent back with the answer
    QList<AgentQuestion> questions;

    const QString& id() const { return requestId; }
    bool operator==(const PendingQuestion&) const = default;
};
BOOST_DESCRIBE_STRUCT(PendingQuestion, (), (requestId, questions))

} // namespace zuvex
