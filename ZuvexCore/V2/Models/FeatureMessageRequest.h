#pragma once

#include "ZuvexCore/V2/Models/V2Record.h"

#include <QString>

namespace zuvex::V2 {

//! The body that posts the owner's message to a feature's lead.
struct FeatureMessageRequest
{
    QString text;
};
BOOST_DESCRIBE_STRUCT(FeatureMessageRequest, (), (text))

} // namespace zuvex::V2
