#pragma once

#include "ZuvexCore/V2/Models/SplitItemKind.h"
#include "ZuvexCore/V2/Models/SplitItemState.h"

#include <QList>
#include <QString>

#include <optional>

namespace zuvex::V2 {

//! One feature or to-do the console proposes to cut from a session.
struct SplitItem
{
    QString id;
    SplitItemKind kind = SplitItemKind::unknown;
    QString title;
    QString summary;
    QList<QString> notes;
    QList<QString> topicIds; // ids of the breakdown's topics
    std::optional<QString> existingFeatureId; // the feature it would update instead of creating one
    SplitItemState state = SplitItemState::unknown;
    std::optional<QString> resultId; // what applying created or updated
};
BOOST_DESCRIBE_STRUCT(SplitItem, (),
                      (id, kind, title, summary, notes, topicIds, existingFeatureId, state, resultId))

} // namespace zuvex::V2
