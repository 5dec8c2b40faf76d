#pragma once

#include <QKeySequence>
#include <QList>
#include <QRect>
#include <QSize>

class QWidget;

namespace zuvex {

//! Where a window's frame goes on screen: moved and shrunk into the available area of the
//! screen that holds its centre, or into `current` when it lies on none (its screen is gone).
//! `decoration` is what the desktop adds around the window (title bar, borders).
struct WindowFit
{
    QRect frame;
    //! The window's minimum, lowered to what the area allows.
    QSize minimum;
};
WindowFit fitWindow(QRect frame, QSize minimum, const QList<QRect>& areas, QRect current,
                    QMargins decoration = {});

//! Fits a top-level window's frame to the screens now, and once more when it is first shown,
//! when the desktop's decoration is known.
void keepOnScreen(QWidget* window);

//! Keys that close the window as its close button does (a window with no tabs of its own).
void closeWithKeys(QWidget* window, const QList<QKeySequence>& keys);

} // namespace zuvex
