#pragma once

#include "ZuvexCore/V2/Client/V2Failure.h"

#include <QString>

namespace zuvex {

//! Whether a request path has a segment that reads as "." or ".." once decoded, which would be
//! resolved away on its way to the console.
bool losesSegment(const QString& path);
//! The failure of such a request, refused here before anything was sent.
V2Failure lostSegmentFailure();

} // namespace zuvex
