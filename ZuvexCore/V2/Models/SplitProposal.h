#pragma once

#include "ZuvexCore/V2/Models/SplitItem.h"

#include <QList>
#include <QString>

#include <optional>

namespace zuvex::V2 {

//! The console's proposal to split a session into work items.
struct SplitProposal
{
    //! What wrote the proposal: the language model or the fallback procedure.
    enum class Engine { model, fallback, unknown };
    ZUVEX_V2_NESTED_ENUM(Engine, model, fallback, unknown)

    QString id;
    QString sessionId;
    std::optional<QString> projectId; // absent for a session of no project
    Engine engine = Engine::unknown;
    QList<SplitItem> items;
    QString createdAt;
    std::optional<QString> appliedAt; // absent until applied
};
BOOST_DESCRIBE_STRUCT(SplitProposal, (), (id, sessionId, projectId, engine, items, createdAt, appliedAt))

} // namespace zuvex::V2
