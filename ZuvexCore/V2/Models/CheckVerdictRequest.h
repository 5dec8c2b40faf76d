#pragma once

#include "ZuvexCore/V2/Models/CheckVerdict.h"

namespace zuvex::V2 {

//! The body that sets the verdict of one check of a feature.
struct CheckVerdictRequest
{
    CheckVerdict verdict = CheckVerdict::unknown;
};
BOOST_DESCRIBE_STRUCT(CheckVerdictRequest, (), (verdict))

} // namespace zuvex::V2
