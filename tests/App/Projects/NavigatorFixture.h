#pragma once

// The store and the workspace of a signed-in device against the test console, whose project
// routes are the console board's.

#include "App/Kit/Theme.h"
#include "App/Projects/Reorderable.h"
#include "App/State/WorkspaceFixture.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QJsonArray>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>

#include <memory>

namespace zuvex::test {

struct NavigatorFixture : WorkspaceFixture
{
    ~NavigatorFixture() { Reorderable::setDragRunner({}); }

    bool waitFor(const QByteArray& method, const QString& path)
    {
        return console
            .waitForRequest([&](const console::RecordedRequest& r) {
                return r.method == method && QString::fromUtf8(r.rawPath) == path;
            })
            .has_value();
    }
    QStringList storeOrder() const
    {
        QStringList out;
        for (const RelayProject& p : store->projects())
            out << p.id;
        return out;
    }
};

//! Presses on `source` and moves past the drag distance, as a user starting a drag does.
inline void startDrag(QWidget* source, QPoint from = {20, 10})
{
    QMouseEvent press(QEvent::MouseButtonPress, from, source->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(source, &press);
    const QPoint to = from + QPoint(0, QApplication::startDragDistance() + 4);
    QMouseEvent move(QEvent::MouseMove, to, source->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(source, &move);
}

//! Drag events over `target` at `at`, then a drop there when `drop`; whether the target took the
//! drop (or, without one, the entry).
inline bool dragOver(QWidget* target, const QMimeData* data, QPoint at, bool drop = true)
{
    QDragEnterEvent enter(at, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDragMoveEvent move(at, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    if (!drop)
        return move.isAccepted();
    QDropEvent dropped(QPointF(at), Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &dropped);
    return dropped.isAccepted();
}

} // namespace zuvex::test
