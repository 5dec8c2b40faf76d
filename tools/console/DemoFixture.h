#pragma once

#include <QJsonObject>
#include <QJsonValue>

namespace zuvex::console::demo {

//! The demo's data set: the fixture file demo.json among the console's resources, read once.
//! Times in it are minutes before the console started ("minutesAgo"), so the demo never ages.
const QJsonObject& fixture();
//! The moment `minutesAgo` minutes before the console started, in milliseconds since 1970.
double ago(const QJsonValue& minutesAgo);

} // namespace zuvex::console::demo
