#pragma once

// Driving a window by keyboard alone: where Tab takes the focus, and whether that follows the
// order in which the window reads.

#include <QApplication>
#include <QKeyEvent>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTest>
#include <QWidget>

namespace zuvex::test {

//! Types `text` into `widget` key by key, any letters (QTest's key clicks know only ASCII).
inline void typeText(QWidget* widget, const QString& text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(widget, &release);
    }
}

//! The widgets the focus visits when Tab is pressed in `window` from its current focus until it
//! comes round again (at most `limit` presses), each once, the starting one first.
inline QList<QWidget*> tabWalk(QWidget* window, int limit = 40)
{
    QList<QWidget*> visited;
    QWidget* start = QApplication::focusWidget();
    if (!start || start->window() != window)
        return visited;
    visited.append(start);
    for (int i = 0; i < limit; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* now = QApplication::focusWidget();
        if (!now || now == start)
            break;
        // A field of several parts (a time's hours and minutes) keeps the focus for a press.
        if (!visited.contains(now))
            visited.append(now);
    }
    return visited;
}

//! How a widget is named in a failure message.
inline QString describe(const QWidget* w)
{
    QString name = w->objectName();
    if (name.isEmpty())
        name = w->accessibleName();
    return QString::fromLatin1(w->metaObject()->className()) + QLatin1Char('"') + name + QLatin1Char('"');
}

//! Where the walk goes against the reading order (rows from the top, left to right within a row):
//! the first step that goes back, as text; empty when the whole walk reads in order.
inline QString readingOrderFault(const QList<QWidget*>& walk)
{
    if (walk.isEmpty())
        return QStringLiteral("the window has no focus");
    auto box = [](const QWidget* w) { return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size()); };
    auto before = [&](const QWidget* a, const QWidget* b) {
        const QRect x = box(a), y = box(b);
        const bool sameRow = x.top() < y.bottom() && y.top() < x.bottom();
        return sameRow ? x.left() < y.left() : x.top() < y.top();
    };
    // The walk may start anywhere: it is read from the widget that comes first on the page.
    qsizetype first = 0;
    for (qsizetype i = 1; i < walk.size(); ++i)
        if (before(walk[i], walk[first]))
            first = i;
    QList<QWidget*> ordered = walk.mid(first) + walk.mid(0, first);
    for (qsizetype i = 1; i < ordered.size(); ++i)
        if (before(ordered[i], ordered[i - 1]))
            return QStringLiteral("Tab goes back from %1 to %2").arg(describe(ordered[i - 1]), describe(ordered[i]));
    return QString();
}

} // namespace zuvex::test
