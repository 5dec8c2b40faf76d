#pragma once

#include "ZuvexCore/V2/Models/Feature.h"

#include <QList>

namespace zuvex::V2 {

//! The answer of the feature list.
struct FeatureListResponse
{
    QList<Feature> features;
};
BOOST_DESCRIBE_STRUCT(FeatureListResponse, (), (features))

} // namespace zuvex::V2
