/*
 * Keeps a window and its decoration inside the usable area of a screen, and lets key sequences
 * close a window. fitWindow is the bare calculation, and fitNow feeds it from the live window and
 * applies the result. keepOnScreen fits at once and, for a window not yet visible, leaves a
 * FitOnShow behind to fit it a second time.
 */
#include "App/Kit/WindowFrame.h"

#include <QAction>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace zuvex {

// Takes the area holding the frame's centre, or `current` if none does, and settles the size
// before the position. In an area from 0 to 1000 with a decoration of 10 on each side the room is
// 980, so a frame 1200 wide at x = 300 becomes 980 wide at x = 10.
WindowFit fitWindow(QRect frame, QSize minimum, const QList<QRect>& areas, QRect current, QMargins decoration)
{
    QRect area = current;
    const QPoint centre = frame.center();
    for (const QRect& a : areas)
        if (a.contains(centre)) {
            area = a;
            break;
        }
    // The room for the window itself, inside the decoration.
    const QSize room = area.marginsRemoved(decoration).size().expandedTo({1, 1});
    // A minimum larger than the room gives way to it, so the size chosen next cannot outgrow the
    // room.
    const QSize lowered = minimum.boundedTo(room);
    const QSize size = frame.size().boundedTo(room).expandedTo(lowered);
    const int left = area.left() + decoration.left();
    const int top = area.top() + decoration.top();
    const int x = std::clamp(frame.x(), left, std::max(left, left + room.width() - size.width()));
    const int y = std::clamp(frame.y(), top, std::max(top, top + room.height() - size.height()));
    return {QRect(QPoint(x, y), size), lowered};
}

namespace {

void fitNow(QWidget* window)
{
    QList<QRect> areas;
    for (const QScreen* s : QGuiApplication::screens())
        areas.append(s->availableGeometry());
    const QScreen* current = window->screen();
    if (!current)
        current = QGuiApplication::primaryScreen();
    if (!current)
        return;
    // Known only once the desktop has framed the window.
    const QRect outer = window->frameGeometry();
    const QRect inner = window->geometry();
    const QMargins decoration(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                              outer.bottom() - inner.bottom());
    // The layout's minimum counts as well as one set on the window.
    const QSize minimum = window->minimumSize().expandedTo(window->minimumSizeHint());
    const WindowFit fit = fitWindow(inner, minimum, areas, current->availableGeometry(), decoration);
    // The minimum is lowered first, because setGeometry cannot make a window smaller than its
    // minimum size.
    if (fit.minimum != minimum)
        window->setMinimumSize(fit.minimum);
    if (fit.frame != inner)
        window->setGeometry(fit.frame);
}

// Fits the window again when it is first shown, then goes.
class FitOnShow final : public QObject
{
public:
    // As a child of the window it is destroyed along with it, even if the window is never shown.
    explicit FitOnShow(QWidget* window) : QObject(window) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            // Removed at the first show, so that a later one cannot queue another fit.
            watched->removeEventFilter(this);
            // The desktop frames the window after it is mapped.
            QTimer::singleShot(0, this, [this, window = QPointer<QWidget>(static_cast<QWidget*>(watched))] {
                if (window)
                    fitNow(window);
                deleteLater();
            });
        }
        return false;
    }
};

} // namespace

void keepOnScreen(QWidget* window)
{
    fitNow(window);
    if (!window->isVisible())
        new FitOnShow(window);
}

void closeWithKeys(QWidget* window, const QList<QKeySequence>& keys)
{
    auto* close = new QAction(window);
    close->setShortcuts(keys);
    QObject::connect(close, &QAction::triggered, window, &QWidget::close);
    // The shortcuts work only once the action has been added to a widget.
    window->addAction(close);
}

} // namespace zuvex
