#pragma once

#include "ZuvexCore/V2/Models/V2Record.h"

namespace zuvex::V2 {

//! The plain acknowledgement of a write; callers need it to decode, not to be true.
struct OkResponse
{
    bool ok = false;
};
BOOST_DESCRIBE_STRUCT(OkResponse, (), (ok))

} // namespace zuvex::V2
