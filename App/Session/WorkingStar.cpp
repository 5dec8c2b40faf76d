/*
 * Maps clock time to an angle from 0 up to but not including 360: 500 ms gives 90, -500 ms gives
 * 270.
 */
#include "App/Session/WorkingStar.h"

namespace zuvex::WorkingStar {

double angle(std::chrono::milliseconds time)
{
    const auto ms = time.count() % 2000;
    return double(ms < 0 ? ms + 2000 : ms) / 2000.0 * 360.0;
}

} // namespace zuvex::WorkingStar
