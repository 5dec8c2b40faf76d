#pragma once

#include "ZuvexCore/Support/Json.h"

#include <QList>
#include <QMap>
#include <QString>

#include <cstddef>
#include <memory>
#include <optional>
#include <variant>

namespace zuvex {

//! Any JSON value whose shape no model fixes, with lenient readers. Every number is a double.
class JSONValue
{
public:
    enum class Kind { string, number, bool_, object, array, null };
    using Object = QMap<QString, JSONValue>;
    using Array = QList<JSONValue>;

    JSONValue() = default; // null
    explicit JSONValue(std::nullptr_t) {}
    explicit JSONValue(QString text);
    explicit JSONValue(double number);
    explicit JSONValue(int number) : JSONValue(double(number)) {}
    explicit JSONValue(qint64 number) : JSONValue(double(number)) {}
    explicit JSONValue(bool flag);
    explicit JSONValue(Object members);
    explicit JSONValue(Array elements);

    Kind kind() const { return Kind(m_value.index()); }
    bool isNull() const { return kind() == Kind::null; }

    // The payload of one case, or null/absent for the others.
    const QString* asString() const { return std::get_if<QString>(&m_value); }
    std::optional<double> asNumber() const;
    std::optional<bool> asBool() const;
    const Object* asObject() const;
    const Array* asArray() const;

    //! The member under `key` of an object; absent for every other case.
    std::optional<JSONValue> operator[](const QString& key) const;
    //! The member under `key` of an object, without a copy; null for every other case.
    const JSONValue* member(const QString& key) const;
    //! Text, or a number's text, or "true"/"false".
    std::optional<QString> stringValue() const;
    //! A number, a flag as 1/0, or a string that reads whole as a number.
    std::optional<double> doubleValue() const;
    //! doubleValue truncated toward zero; absent when it is not finite or outside 64 bits.
    std::optional<qint64> intValue() const;
    //! A flag, or a number (true unless zero); strings give absent.
    std::optional<bool> boolValue() const;
    //! The same readers on the member under `key`; absent when there is no such member.
    std::optional<QString> stringValue(const QString& key) const;
    std::optional<double> doubleValue(const QString& key) const;
    std::optional<qint64> intValue(const QString& key) const;
    std::optional<bool> boolValue(const QString& key) const;
    //! Any value shown to the user: arrays line by line, objects as sorted pretty JSON.
    QString displayText() const;

    //! Same case and equal payloads; numbers compare as doubles (0 == -0, NaN equals nothing).
    bool operator==(const JSONValue& other) const;

private:
    // Containers are shared: values are immutable and copied freely.
    std::variant<QString, double, bool, std::shared_ptr<const Object>, std::shared_ptr<const Array>, std::monostate>
        m_value{std::monostate{}};
};

size_t qHash(const JSONValue& value, size_t seed = 0) noexcept;

template<>
struct JsonCodec<JSONValue>
{
    static JSONValue decode(const QJsonValue& v, JsonOptions = {});
    static QJsonValue encode(const JSONValue& value);
};

} // namespace zuvex
