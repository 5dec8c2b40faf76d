#pragma once

#include "ZuvexCore/Support/Json.h"

#include <QList>
#include <QMap>
#include <QString>

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <optional>
#include <variant>

namespace zuvex {

class JSONObject;

//! Any JSON value whose shape no model fixes, with lenient readers. Every number is a double.
class JSONValue
{
public:
    enum class Kind { string, number, bool_, object, array, null };
    using Object = JSONObject;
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

//! The members of a JSON object, in ascending key order (UTF-16 code units), as QMap keeps
//! them. One flat list instead of a tree node per member: payloads hold many small objects.
class JSONObject
{
public:
    using Member = std::pair<QString, JSONValue>;

    class const_iterator
    {
    public:
        const_iterator() = default;
        explicit const_iterator(const Member* member) : m_member(member) {}
        const QString& key() const { return m_member->first; }
        const JSONValue& value() const { return m_member->second; }
        const JSONValue& operator*() const { return m_member->second; }
        const JSONValue* operator->() const { return &m_member->second; }
        const_iterator& operator++()
        {
            ++m_member;
            return *this;
        }
        bool operator==(const const_iterator&) const = default;

    private:
        const Member* m_member = nullptr;
    };
    using iterator = const_iterator;

    JSONObject() = default;
    //! A later member of the same key replaces an earlier one.
    JSONObject(std::initializer_list<Member> members);
    //! Members in any order; a later one of the same key wins.
    explicit JSONObject(QList<Member> members);

    qsizetype size() const { return m_members.size(); }
    bool isEmpty() const { return m_members.isEmpty(); }
    const_iterator begin() const { return const_iterator(m_members.constData()); }
    const_iterator end() const { return const_iterator(m_members.constData() + m_members.size()); }
    const_iterator constBegin() const { return begin(); }
    const_iterator constEnd() const { return end(); }
    const_iterator find(const QString& key) const { return constFind(key); }
    const_iterator constFind(const QString& key) const;
    bool contains(const QString& key) const { return constFind(key) != end(); }
    //! The member's value; null when there is none.
    JSONValue value(const QString& key) const;
    void insert(const QString& key, JSONValue value);

    bool operator==(const JSONObject& other) const { return m_members == other.m_members; }

private:
    QList<Member> m_members;
};

size_t qHash(const JSONValue& value, size_t seed = 0) noexcept;

template<>
struct JsonCodec<JSONObject>
{
    static JSONObject decode(const QJsonValue& v, JsonOptions = {});
    static QJsonValue encode(const JSONObject& object);
    static void write(JsonWriter& w, const JSONObject& object);
};

template<>
struct JsonCodec<JSONValue>
{
    static JSONValue decode(const QJsonValue& v, JsonOptions = {});
    static QJsonValue encode(const JSONValue& value);
    static void write(JsonWriter& w, const JSONValue& value);
};

} // namespace zuvex
