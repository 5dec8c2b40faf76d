#pragma once

#include "ZuvexCore/V2/Models/V2Record.h"

#include <QString>

namespace zuvex::V2 {

//! The body that adds a remark to one check of a feature.
struct CheckRemarkRequest
{
    QString text;
};
BOOST_DESCRIBE_STRUCT(CheckRemarkRequest, (), (text))

} // namespace zuvex::V2
