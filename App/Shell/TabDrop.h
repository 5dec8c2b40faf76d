#pragma once

#include <QString>

#include <optional>

namespace zuvex {

//! What a tab does with a drop while another tab of its own strip is dragged.
namespace TabDrop {

//! Only a tab of the strip's own drag, and never onto itself.
inline bool validate(const std::optional<QString>& dragging, const QString& id)
{
    return dragging && *dragging != id;
}

//! The dragged tab goes after the target when the drop point is past its middle; the middle
//! itself counts as before.
inline bool after(double x, double width)
{
    return x > width * 0.5;
}

} // namespace TabDrop

} // namespace zuvex
