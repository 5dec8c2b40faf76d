#pragma once

#include "ZuvexCore/Relay/ContextFill.h"

namespace zuvex {

//! How full the context gauge reads for a fill, and how much of its ring is drawn; no pixels.
namespace ContextGaugeLevel {

enum class Level { noWindow, calm, rising, high };

Level level(const ContextFill& fill);
//! The share of the ring drawn: at least 0.02, at most 1.
double arc(const ContextFill& fill);

} // namespace ContextGaugeLevel

} // namespace zuvex
