#pragma once

#include <chrono>

namespace zuvex {

//! How the working line's star turns; no pixels.
namespace WorkingStar {

//! The star's turn in degrees at a time: one full turn every two seconds.
double angle(std::chrono::milliseconds time);

} // namespace WorkingStar

} // namespace zuvex
