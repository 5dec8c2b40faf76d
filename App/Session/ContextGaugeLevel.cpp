/*
 * Turns used over window into a warning level and a ring share; both test the window first, so
 * ratio never divides by zero.
 */
#include "App/Session/ContextGaugeLevel.h"

#include <algorithm>

namespace zuvex::ContextGaugeLevel {

namespace {

double ratio(const ContextFill& fill)
{
    return double(fill.used) / double(fill.window);
}

} // namespace

Level level(const ContextFill& fill)
{
    if (fill.window < 1)
        return Level::noWindow;
    // For example, 130 of 200 is 0.65 and reads as rising.
    const double r = ratio(fill);
    if (r >= 0.8)
        return Level::high;
    if (r >= 0.6)
        return Level::rising;
    return Level::calm;
}

double arc(const ContextFill& fill)
{
    if (fill.window < 1)
        return 0.02;
    return std::max(std::min(ratio(fill), 1.0), 0.02);
}

} // namespace zuvex::ContextGaugeLevel
