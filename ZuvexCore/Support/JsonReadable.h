#pragma once

#include <QByteArray>
#include <QString>

namespace zuvex {

class JsonDecodeError;

namespace json {

//! A decoding failure in Russian, for the user: the path as it is, the reason in words.
QString readableText(const JsonDecodeError& error);
//! Whether a body that did not parse began an object or array and ran out before it was whole:
//! a body cut short on its way, not one of the wrong shape.
bool endedEarly(const QByteArray& body);

} // namespace json
} // namespace zuvex
