#pragma once

#include <QtGlobal>

namespace zuvex {

//! The three measurements of a feed's scroll position that drive its follow logic, in points.
struct FeedGeometry
{
    //! From the visible bottom to the end of the content, never negative.
    qreal toEnd = 0;
    qreal height = 0;
    qreal view = 0;

    static FeedGeometry measure(qreal contentHeight, qreal offset, qreal visibleHeight);
    bool operator==(const FeedGeometry&) const = default;
};

//! Whether a chat feed follows its end. Following stops when the user scrolls the end more than
//! 64 points out of view and starts again when the user brings it within 24 points; while it
//! follows, a change of the content or the window that nobody drags moves the view to the end.
class ChatScroll final
{
public:
    static constexpr qreal stopBeyond = 64;
    static constexpr qreal resumeWithin = 24;

    bool following() const { return m_following; }
    void setFollowing(bool following) { m_following = following; }

    //! The user moved the content (wheel, scroll bar, keys, a drag); true when following changed.
    bool userMoved(const FeedGeometry& now);
    //! Something else changed the measurements; true when the view must jump to the end now.
    bool changed(const FeedGeometry& before, const FeedGeometry& now) const;

private:
    bool m_following = true;
};

} // namespace zuvex
