/*
 * Decides from scroll measurements whether a feed keeps to its end; it moves nothing itself, the
 * caller acts on the returned flags.
 */
#include "App/Kit/ChatScroll.h"

#include <algorithm>
#include <cmath>

namespace zuvex {

FeedGeometry FeedGeometry::measure(qreal contentHeight, qreal offset, qreal visibleHeight)
{
    const qreal toEnd = contentHeight - offset - visibleHeight;
    // Content shorter than the view gives a negative distance, 300 - 0 - 500 = -200, which counts
    // as being at the end, as does NaN.
    return {std::isnan(toEnd) ? 0 : std::max<qreal>(0, toEnd), contentHeight, visibleHeight};
}

bool ChatScroll::userMoved(const FeedGeometry& now)
{
    // The two thresholds leave a dead band: at 40 points from the end the current state holds
    // either way, so small movements do not toggle it.
    if (m_following && now.toEnd > stopBeyond) {
        m_following = false;
        return true;
    }
    if (!m_following && now.toEnd <= resumeWithin) {
        m_following = true;
        return true;
    }
    return false;
}

bool ChatScroll::changed(const FeedGeometry& before, const FeedGeometry& now) const
{
    // Differences under half a point count as layout noise, and within one point of the end there
    // is nothing to jump to.
    return m_following && now.toEnd > 1
        && (std::abs(now.height - before.height) >= 0.5 || std::abs(now.view - before.view) >= 0.5);
}

} // namespace zuvex
