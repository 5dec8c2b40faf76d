#pragma once

// Equality and hashing of every V2 record, by one rule over its described fields in declaration
// order: texts are equal when canonically equivalent (compared and hashed in NFC), -0 equals 0 and
// NaN equals nothing, maps compare and hash without regard to the order of their entries, enums
// hash their raw value text. Equal values hash alike.
//
// A V2 record declares no operator== of its own (a defaulted one would compare texts by code
// units): the operator below is found by argument-dependent lookup for every described class of
// namespace zuvex::V2, nested ones included. Hashing refuses a record that brings its own.

#include "ZuvexCore/Support/Json.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

#include <bit>
#include <concepts>
#include <cstdint>
#include <optional>
#include <type_traits>

namespace zuvex::V2 {

// Argument-dependent lookup finds this for the classes of this namespace only.
template<class T>
constexpr bool isInV2Namespace(const T*)
{
    return true;
}

// V2 records compare by the V2 rule, so they hash by it too, not memberwise.
template<class T>
constexpr bool hashesByOwnRule(const T*)
{
    return true;
}

// The codec of every V2 record is compiled once, in V2/Models/Codecs*.cpp: nearly every V2 file
// reads or writes records that hold most of the others. Every file that describes a V2 record
// includes this header, so every file sees the same codec for it.
template<class T>
constexpr bool codecCompiledApart(const T*)
{
    return true;
}

} // namespace zuvex::V2

namespace zuvex::V2detail {

template<class T>
concept InV2Namespace = requires(const T* p) {
    { isInV2Namespace(p) } -> std::same_as<bool>;
};

} // namespace zuvex::V2detail

namespace zuvex::V2 {

template<class T>
concept V2Record = std::is_class_v<T> && !std::is_union_v<T> && boost::describe::has_describe_members<T>::value
                   && V2detail::InV2Namespace<T>;

namespace detail {

template<class T>
struct IsList : std::false_type
{
};
template<class T>
struct IsList<QList<T>> : std::true_type
{
};

template<class T>
struct IsStringMap : std::false_type
{
};
template<class T>
struct IsStringMap<QMap<QString, T>> : std::true_type
{
};

template<class T>
concept OwnEquality = requires { &T::operator==; };

inline QString canonical(const QString& text)
{
    return text.normalized(QString::NormalizationForm_C);
}

inline bool equalText(const QString& a, const QString& b)
{
    return a == b || canonical(a) == canonical(b);
}

template<class T>
bool equalField(const T& a, const T& b);

template<V2Record T>
bool equalRecord(const T& a, const T& b)
{
    static_assert(!OwnEquality<T>, "a V2 record compares by the V2 rule: remove its own operator==");
    bool equal = true;
    boost::mp11::mp_for_each<json::detail::Members<T>>([&](auto d) {
        equal = equal && equalField(a.*d.pointer, b.*d.pointer);
    });
    return equal;
}

// Every key of one map has a canonically equal key in the other with an equal value.
template<class V>
bool coversMap(const QMap<QString, V>& a, const QMap<QString, V>& b)
{
    for (auto it = a.begin(); it != a.end(); ++it) {
        const auto same = b.constFind(it.key());
        if (same != b.constEnd() && equalField(it.value(), same.value()))
            continue;
        bool found = false;
        const QString key = canonical(it.key());
        for (auto other = b.begin(); other != b.end() && !found; ++other)
            found = canonical(other.key()) == key && equalField(it.value(), other.value());
        if (!found)
            return false;
    }
    return true;
}

template<class T>
bool equalField(const T& a, const T& b)
{
    if constexpr (std::is_same_v<T, QString>) {
        return equalText(a, b);
    } else if constexpr (V2Record<T>) {
        return equalRecord(a, b);
    } else if constexpr (json::detail::IsOptional<T>::value) {
        return a.has_value() == b.has_value() && (!a || equalField(*a, *b));
    } else if constexpr (IsList<T>::value) {
        if (a.size() != b.size())
            return false;
        for (qsizetype i = 0; i < a.size(); ++i)
            if (!equalField(a.at(i), b.at(i)))
                return false;
        return true;
    } else if constexpr (IsStringMap<T>::value) {
        return a.size() == b.size() && coversMap(a, b) && coversMap(b, a);
    } else {
        static_assert(std::is_arithmetic_v<T> || std::is_enum_v<T>, "a V2 field of a kind the V2 rule does not know");
        return a == b; // doubles: -0 == 0, NaN != NaN
    }
}

//! A running hash state fed with words and texts in order.
class Hasher
{
public:
    explicit Hasher(size_t seed) : m_state(seed) {}

    void word(quint64 w) { m_state ^= ::qHash(w, 0) + size_t(0x9e3779b97f4a7c15ULL) + (m_state << 6) + (m_state >> 2); }
    void text(const QString& s) { word(::qHash(canonical(s), 0)); }
    size_t result() const { return m_state; }

private:
    size_t m_state;
};

template<class T>
void feed(Hasher& h, const T& value);

template<V2Record T>
void feedRecord(Hasher& h, const T& value)
{
    static_assert(!OwnEquality<T>, "a V2 record compares by the V2 rule: remove its own operator==");
    boost::mp11::mp_for_each<json::detail::Members<T>>([&](auto d) { feed(h, value.*d.pointer); });
}

template<class T>
void feed(Hasher& h, const T& value)
{
    if constexpr (std::is_same_v<T, QString>) {
        h.text(value);
    } else if constexpr (V2Record<T>) {
        feedRecord(h, value);
    } else if constexpr (json::detail::IsOptional<T>::value) {
        h.word(value ? 1 : 0);
        if (value)
            feed(h, *value);
    } else if constexpr (IsList<T>::value) {
        h.word(quint64(value.size()));
        for (const auto& element : value)
            feed(h, element);
    } else if constexpr (IsStringMap<T>::value) {
        // Entries hash on their own and combine by xor, so their order plays no part.
        quint64 entries = 0;
        for (auto it = value.begin(); it != value.end(); ++it) {
            Hasher entry(0);
            entry.text(it.key());
            feed(entry, it.value());
            entries ^= entry.result();
        }
        h.word(entries);
    } else if constexpr (std::is_same_v<T, bool>) {
        h.word(value ? 1 : 0);
    } else if constexpr (std::is_floating_point_v<T>) {
        const double d = value;
        h.word(d == 0 ? 0 : std::bit_cast<quint64>(d)); // both zeros alike
    } else if constexpr (std::is_integral_v<T>) {
        h.word(quint64(qint64(value)));
    } else {
        static_assert(std::is_enum_v<T> && requires { JsonEnum<T>::cases; },
                      "a V2 field of a kind the V2 rule does not know");
        h.text(json::enumToWire(value));
    }
}

} // namespace detail

//! Equality of V2 records: every described field by the V2 rule.
template<V2Record T>
bool operator==(const T& a, const T& b)
{
    return detail::equalRecord(a, b);
}

//! Agrees with operator==: equal records hash alike. The seed has no default: with one, Qt's own
//! seeded qHash wrapper would make every call ambiguous.
template<V2Record T>
size_t qHash(const T& value, size_t seed)
{
    detail::Hasher h(seed);
    detail::feedRecord(h, value);
    return h.result();
}

} // namespace zuvex::V2
