#pragma once

#include "ZuvexCore/V2/Models/SplitItemKind.h"

#include <QList>
#include <QString>

#include <optional>

namespace zuvex::V2 {

//! The owner's choice among the items of a split proposal; an item without a decision is skipped.
struct SplitApplyRequest
{
    //! The decision on one split item; title and kind replace the proposed ones when given.
    struct Item
    {
        QString id;
        bool include = false;
        std::optional<QString> title = {};
        std::optional<SplitItemKind> kind = {};
    };

    QList<Item> items;
    std::optional<QString> projectId = {}; // required by the console when the proposal has none
};
BOOST_DESCRIBE_STRUCT(SplitApplyRequest, (), (items, projectId))
BOOST_DESCRIBE_STRUCT(SplitApplyRequest::Item, (), (id, include, title, kind))

} // namespace zuvex::V2
