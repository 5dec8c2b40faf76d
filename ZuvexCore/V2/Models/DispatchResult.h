#pragma once

#include "ZuvexCore/V2/Models/DispatchItem.h"
#include "ZuvexCore/V2/Models/DispatchSource.h"
#include "ZuvexCore/V2/Models/DispatchState.h"

#include <QList>
#include <QString>

namespace zuvex::V2 {

//! One dispatch with its proposed items; also the answer of handing a mail message over.
struct DispatchResult
{
    //! What produced the proposal: a model, or the fallback rules.
    enum class Engine { model, fallback, unknown };
    ZUVEX_V2_NESTED_ENUM(Engine, model, fallback, unknown)

    QString id;
    QString createdAt;
    QString text;
    DispatchSource source = DispatchSource::unknown;
    DispatchState state = DispatchState::unknown;
    Engine engine = Engine::unknown;
    QList<DispatchItem> items;
};
BOOST_DESCRIBE_STRUCT(DispatchResult, (), (id, createdAt, text, source, state, engine, items))

} // namespace zuvex::V2
