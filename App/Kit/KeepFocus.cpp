#include "App/Kit/KeepFocus.h"

#include "App/Kit/HelpMark.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QScrollArea>
#include <QSplitter>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace zuvex {

namespace {

// A control the keyboard can reach: enabled and not hidden on purpose. One just made is not yet
// visible (a layout shows it a moment later), but takes the focus once it is. A help mark explains
// a heading; it is no control to land on.
bool takesFocus(const QWidget* w)
{
    if (!w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus) || qobject_cast<const HelpMark*>(w))
        return false;
    for (const QWidget* p = w; p; p = p->parentWidget()) {
        if (p->isHidden() && p->testAttribute(Qt::WA_WState_ExplicitShowHide))
            return false;
        if (p->isWindow())
            break;
    }
    return true;
}

QList<QWidget*> reachable(const QList<QWidget*>& controls)
{
    QList<QWidget*> out;
    for (QWidget* w : controls)
        if (takesFocus(w))
            out.append(w);
    return out;
}

qsizetype placeOf(const QList<QWidget*>& controls, const QWidget* focused)
{
    for (qsizetype i = 0; i < controls.size(); ++i)
        if (controls[i] == focused || controls[i]->isAncestorOf(focused))
            return i;
    return -1;
}

void collectInLayoutOrder(QWidget* w, QList<QWidget*>& out);

void collectInLayoutOrder(QLayout* layout, QList<QWidget*>& out)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (QWidget* w = item->widget())
            collectInLayoutOrder(w, out);
        else if (QLayout* inner = item->layout())
            collectInLayoutOrder(inner, out);
    }
}

void collectInLayoutOrder(QWidget* w, QList<QWidget*>& out)
{
    if (w->focusPolicy() & Qt::TabFocus)
        out.append(w);
    if (auto* area = qobject_cast<QScrollArea*>(w); area && area->widget())
        collectInLayoutOrder(area->widget(), out);
    else if (auto* splitter = qobject_cast<QSplitter*>(w))
        for (int i = 0; i < splitter->count(); ++i)
            collectInLayoutOrder(splitter->widget(i), out);
    else if (QLayout* layout = w->layout())
        collectInLayoutOrder(layout, out);
}

} // namespace

void keepFocus(const std::function<QList<QWidget*>()>& controls, const std::function<void()>& change)
{
    QPointer<QWidget> focused = QApplication::focusWidget();
    const qsizetype place = focused ? placeOf(reachable(controls()), focused) : -1;
    change();
    if (place < 0)
        return;
    if (focused && focused->hasFocus() && takesFocus(focused))
        return;
    const QList<QWidget*> left = reachable(controls());
    if (left.isEmpty())
        return;
    QWidget* next = left[std::min(place, left.size() - 1)];
    if (next->isVisible())
        next->setFocus(Qt::OtherFocusReason);
    else // after the layout's queued show
        QTimer::singleShot(0, next, [next] { next->setFocus(Qt::OtherFocusReason); });
}

QList<QWidget*> focusableIn(const QWidget* block)
{
    QList<QWidget*> found;
    for (QWidget* w = block->nextInFocusChain(); w && w != block; w = w->nextInFocusChain())
        if (block->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && !found.contains(w))
            found.append(w);
    return found;
}

void tabInLayoutOrder(QWidget* root)
{
    QList<QWidget*> order;
    if (QLayout* layout = root->layout())
        collectInLayoutOrder(layout, order);
    if (order.isEmpty())
        return;
    // The root stands in the chain before anything made inside it; the first stop before it is
    // where the chain goes on. Qt chains only widgets that take the focus.
    QWidget* previous = nullptr;
    for (QWidget* w = root->previousInFocusChain(); w && w != root; w = w->previousInFocusChain())
        if ((w->focusPolicy() & Qt::TabFocus) && !root->isAncestorOf(w)) {
            previous = w;
            break;
        }
    for (QWidget* w : std::as_const(order)) {
        if (previous)
            QWidget::setTabOrder(previous, w);
        previous = w;
    }
}

bool TabFollowsLayout::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Ctrl+Tab moves between chat tabs, not the focus.
        const bool tab = (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
                         && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        if (tab && watched == QApplication::focusWidget())
            tabInLayoutOrder(static_cast<QWidget*>(watched)->window());
    }
    return false;
}

} // namespace zuvex
