#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QString>

namespace zuvex::test {

//! Parses JSON text of any top-level kind (objects, arrays and scalars alike); fails the test on bad JSON.
QJsonValue parseJson(const QByteArray& text);

} // namespace zuvex::test
