#pragma once

#include "ZuvexCore/V2/Models/ModelFamily.h"

#include <QString>

#include <optional>

namespace zuvex::V2 {

//! The body that attaches an existing session to a feature as one of its tasks.
struct AttachTaskRequest
{
    QString sessionId;
    std::optional<QString> title = {};
    std::optional<ModelFamily> model = {};
};
BOOST_DESCRIBE_STRUCT(AttachTaskRequest, (), (sessionId, title, model))

} // namespace zuvex::V2
