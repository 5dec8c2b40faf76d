#pragma once

#include "ZuvexCore/V2/Models/DispatchResult.h"
#include "ZuvexCore/V2/Models/ScreenLink.h"

#include <QList>

namespace zuvex::V2 {

//! The answer of confirming a dispatch: the dispatch as confirmed and links to the work it made.
struct DispatchConfirmResponse
{
    DispatchResult dispatch;
    QList<ScreenLink> links;
};
BOOST_DESCRIBE_STRUCT(DispatchConfirmResponse, (), (dispatch, links))

} // namespace zuvex::V2
