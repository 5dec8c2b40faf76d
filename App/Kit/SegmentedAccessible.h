#pragma once

class QAccessibleInterface;
class QObject;
class QString;

namespace zuvex {

//! What screen readers are told of a segmented picker: a group with one radio button per
//! segment, named by its title, checked while selected. The factory for QAccessible.
QAccessibleInterface* segmentedAccessible(const QString& className, QObject* object);

} // namespace zuvex
