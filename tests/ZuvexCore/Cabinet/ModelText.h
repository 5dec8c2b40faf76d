#pragma once

// Decoding from JSON text, shared by the Cabinet model tests.

#include "support/TestSupport.h"

#include <QByteArray>
#include <QJsonObject>
#include <QStringList>

namespace zuvex::test {

template<class T>
T decodeText(const QByteArray& text)
{
    return json::decode<T>(parseJson(text));
}

//! The failure text of decoding JSON text as T; empty when it decodes.
template<class T>
QString decodeTextFailure(const QByteArray& text)
{
    return decodeFailure<T>(parseJson(text));
}

inline QStringList keysOf(const QJsonValue& v)
{
    return v.toObject().keys();
}

} // namespace zuvex::test
