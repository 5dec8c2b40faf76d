#pragma once

#include "ZuvexCore/V2/Models/V2Record.h"

namespace zuvex::V2 {

//! The answer of a presence beat; what counts is `present`, not `ok`.
struct PresenceResponse
{
    bool ok = false;
    bool present = false;
};
BOOST_DESCRIBE_STRUCT(PresenceResponse, (), (ok, present))

} // namespace zuvex::V2
