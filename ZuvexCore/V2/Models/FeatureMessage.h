#pragma once

#include "ZuvexCore/V2/Models/MessageRole.h"

#include <QString>

namespace zuvex::V2 {

//! One message of a feature's discussion.
struct FeatureMessage
{
    MessageRole role = MessageRole::unknown;
    QString text;
};
BOOST_DESCRIBE_STRUCT(FeatureMessage, (), (role, text))

} // namespace zuvex::V2
