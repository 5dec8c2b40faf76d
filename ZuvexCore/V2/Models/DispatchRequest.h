#pragma once

#include "ZuvexCore/V2/Models/DispatchSource.h"

#include <QString>

#include <optional>

namespace zuvex::V2 {

//! A note of the owner to split into proposed work.
struct DispatchRequest
{
    QString text;
    std::optional<DispatchSource> source = {};
    std::optional<QString> projectId = {};
};
BOOST_DESCRIBE_STRUCT(DispatchRequest, (), (text, source, projectId))

} // namespace zuvex::V2
