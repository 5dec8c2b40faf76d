#pragma once

// Table-driven coding checks shared by the V2 model tests. A row names a record type, gives its
// JSON, and says what encoding the decoded value must give back (parsed-JSON equality; empty means
// the input itself) or the decoding error it must fail with.

#include "ZuvexCore/Support/Json.h"
#include "ZuvexCore/V2/Models/V2Enum.h"

#include "support/TestSupport.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QTest>

namespace zuvex::test {

struct CodingOutcome
{
    QJsonValue encoded;
    QString error;
};

template<class T>
CodingOutcome decodeAndEncode(const QJsonValue& input)
{
    try {
        return {json::encode(json::decode<T>(input)), QString()};
    } catch (const JsonDecodeError& e) {
        return {QJsonValue(QJsonValue::Undefined), e.text()};
    }
}

using Coder = CodingOutcome (*)(const QJsonValue&);

namespace detail {

inline QJsonValue edited(const QJsonValue& node, QStringList path, const std::optional<QJsonValue>& value)
{
    const QString head = path.takeFirst();
    bool isIndex = false;
    const int index = head.toInt(&isIndex);
    if (isIndex) {
        QJsonArray array = node.toArray();
        if (path.isEmpty())
            value ? void(array[index] = *value) : array.removeAt(index);
        else
            array[index] = edited(array.at(index), path, value);
        return array;
    }
    QJsonObject object = node.toObject();
    if (path.isEmpty())
        value ? void(object[head] = *value) : object.remove(head);
    else
        object[head] = edited(object.value(head), path, value);
    return object;
}

} // namespace detail

//! The JSON text with the member at a dotted path (`chats.0.sizeMb`) set to a value.
inline QByteArray withValue(const QByteArray& json, const QString& path, const QJsonValue& value)
{
    const QJsonValue out = detail::edited(parseJson(json), path.split(u'.'), value);
    return QJsonDocument(out.toObject()).toJson(QJsonDocument::Compact);
}

//! The JSON text without the member at a dotted path.
inline QByteArray without(const QByteArray& json, const QString& path)
{
    const QJsonValue out = detail::edited(parseJson(json), path.split(u'.'), std::nullopt);
    return QJsonDocument(out.toObject()).toJson(QJsonDocument::Compact);
}

inline void addCodingColumns()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<QString>("error");
}

//! One row that must decode and encode back to `expected` (the input itself when empty).
inline void codes(const char* name, const QString& type, const QByteArray& input, const QByteArray& expected = {})
{
    QTest::newRow(name) << type << input << expected << QString();
}

//! One row that must fail to decode with exactly this error text.
inline void fails(const char* name, const QString& type, const QByteArray& input, const QString& error)
{
    QTest::newRow(name) << type << input << QByteArray() << error;
}

inline void checkCoding(const QHash<QString, Coder>& coders)
{
    QFETCH(QString, type);
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, expected);
    QFETCH(QString, error);
    const Coder coder = coders.value(type);
    QVERIFY2(coder, qPrintable(QStringLiteral("no coder for ") + type));
    const CodingOutcome outcome = coder(parseJson(input));
    QCOMPARE(outcome.error, error);
    if (error.isEmpty())
        QCOMPARE(outcome.encoded, parseJson(expected.isEmpty() ? input : expected));
}

//! The wire texts of every case of a V2 enum, in declaration order.
template<V2::V2Enum E>
QStringList rawValues()
{
    QStringList out;
    for (E e : V2::allCases<E>())
        out << json::enumToWire(e);
    return out;
}

//! Columns of a table whose rows give an enum's `rawValues` and the texts they must be, space-separated.
inline void addRawValueColumns()
{
    QTest::addColumn<QStringList>("actual");
    QTest::addColumn<QString>("expected");
}

inline void checkRawValues()
{
    QFETCH(QStringList, actual);
    QFETCH(QString, expected);
    QCOMPARE(actual, expected.split(u' '));
}

} // namespace zuvex::test
