#pragma once

#include "ZuvexCore/V2/Models/Decision.h"

#include <QList>

namespace zuvex::V2 {

//! The answer of the decision list.
struct DecisionListResponse
{
    QList<Decision> decisions;
};
BOOST_DESCRIBE_STRUCT(DecisionListResponse, (), (decisions))

} // namespace zuvex::V2
