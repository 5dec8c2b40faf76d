#pragma once

#include <QList>
#include <QObject>

#include <functional>

class QWidget;

namespace zuvex {

//! Runs `change`, which may disable, hide or rebuild the control that has the keyboard focus.
//! When it does, the focus goes to the control now standing at its place among `controls()`
//! (the next one, else the one before) instead of wherever Qt would move it, such as a help
//! mark of another heading.
void keepFocus(const std::function<QList<QWidget*>()>& controls, const std::function<void()>& change);

//! The widgets inside `block` that take the keyboard focus by Tab, in tab order.
QList<QWidget*> focusableIn(const QWidget* block);

//! Puts the widgets inside `root` that Tab reaches into the order its layouts place them (nested
//! layouts and scroll areas included): a widget made later, such as a card of a list that grew,
//! would otherwise come after everything else the window holds.
void tabInLayoutOrder(QWidget* root);

//! Installed on the application: before each Tab or Shift+Tab the window's tab order is put in the
//! order of its layouts, so that what was made after the window (the rows of a list that loaded,
//! a page pushed later) is reached where it stands.
class TabFollowsLayout final : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace zuvex
