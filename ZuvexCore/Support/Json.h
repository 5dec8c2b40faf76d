#pragma once

// The one JSON codec of the project: every model is a plain struct described with
// BOOST_DESCRIBE_STRUCT and is turned into JSON and back here, over QJsonValue.
//
// Rules:
//  - a missing key or JSON null is an absent optional; an absent optional is left out when
//    encoding unless the field is listed in JsonFields<T>::writeNull;
//  - JSON types are strict: bool, string and number are never confused;
//  - integers are exact over their type's range; a fraction fails unless the field is listed in
//    JsonFields<T>::truncate;
//  - a non-finite double fails to encode (Qt would silently write null);
//  - keys that differ from the member name come from JsonFields<T>::keys;
//  - a required member that is missing fails, unless listed in JsonFields<T>::defaulted (it then
//    keeps the value of its default member initialiser); members in JsonFields<T>::lenient fall back
//    to that value on any failure;
//  - string enums are described by JsonEnum<E>; with a `fallback` they are lenient, else strict;
//  - a decoding failure names the path of the failing member: `events[3].seq: expected a number`;
//  - encodeBytes writes an object's members in their described order (JsonWriter); encode gives
//    the same value as a QJsonValue, whose objects sort their keys.
//
// A type with rules of its own specialises JsonCodec<T> with static decode(const QJsonValue&,
// JsonOptions) and encode(const T&), and may add write(JsonWriter&, const T&) for text in an
// order of its own (without it, encode's value is written as Qt writes it); json::decodeMember
// and json::encodeMember read and write its members with the same failure texts.

#include "ZuvexCore/Support/JsonWriter.h"

#include <QByteArray>
#include <QCborMap>
#include <QCborValue>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>

#include <boost/describe.hpp>
#include <boost/mp11.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <concepts>
#include <cstddef>
#include <exception>
#include <limits>
#include <optional>
#include <string_view>
#include <type_traits>

namespace zuvex {

//! A failure to read JSON into a model; `text()` is "path: message".
class JsonDecodeError : public std::exception
{
public:
    explicit JsonDecodeError(QString message);

    QString path() const { return m_path; }
    QString message() const { return m_message; }
    QString text() const;
    const char* what() const noexcept override;

    void prependMember(std::string_view key);
    void prependIndex(qsizetype index);
    void prependMapKey(const QString& key);

private:
    QString m_path;
    QString m_message;
    mutable QByteArray m_what;
};

//! A model that cannot be written as JSON (a non-finite number, an enum case with no wire text).
class JsonEncodeError : public JsonDecodeError
{
public:
    using JsonDecodeError::JsonDecodeError;
};

struct JsonKey
{
    std::string_view member;
    std::string_view key;
};

//! A further key a member is read from, tried in order after its own key when every earlier one
//! is absent or null; a number read from it is multiplied by `scale` (seconds read as ms: 1000).
struct JsonChoice
{
    std::string_view member;
    std::string_view key;
    double scale = 1;
};

//! A member that, when none of its keys holds a value, takes the value of another member.
struct JsonOrMember
{
    std::string_view member;
    std::string_view other;
};

//! Per-type coding rules; specialise with any of the static arrays
//! `keys` (JsonKey), `choices` (JsonChoice), `orMember` (JsonOrMember), `writeNull`, `truncate`,
//! `defaulted`, `lenient`, `nullIsAbsent` (std::string_view member names). A member with choices,
//! and one named in `nullIsAbsent`, counts a JSON null as absent.
template<class T>
struct JsonFields
{
};

template<class E>
struct JsonEnumCase
{
    E value;
    std::string_view wire;
};

//! Wire texts of a string enum: specialise with `static constexpr JsonEnumCase<E> cases[]` and,
//! for a lenient enum, `static constexpr E fallback` (what an unknown text decodes to).
template<class E>
struct JsonEnum;

struct JsonOptions
{
    bool truncate = false;
};

template<class T, class Enable = void>
struct JsonCodec;

namespace json {

//! What the codecs read: a value, or a member or element read in place without a copy.
template<class V>
concept JsonInput = std::same_as<V, QJsonValue> || std::same_as<V, QJsonValueConstRef> || std::same_as<V, QJsonValueRef>;

} // namespace json

namespace json::detail {

[[noreturn]] void fail(const char* message);
[[noreturn]] void failUnknownEnum(const QString& text);
[[noreturn]] void failEncode(const char* message);
//! "<key>: missing", for a codec with its own idea of a missing member.
[[noreturn]] void failMissing(std::string_view key);

constexpr bool contains(const auto& names, std::string_view member)
{
    for (std::string_view name : names)
        if (name == member)
            return true;
    return false;
}

template<class T>
constexpr std::string_view keyOf(std::string_view member)
{
    if constexpr (requires { JsonFields<T>::keys; }) {
        for (const JsonKey& k : JsonFields<T>::keys)
            if (k.member == member)
                return k.key;
    }
    return member;
}

#define ZUVEX_JSON_FIELD_FLAG(flag)                                                                \
    template<class T>                                                                              \
    constexpr bool flag(std::string_view member)                                                   \
    {                                                                                              \
        if constexpr (requires { JsonFields<T>::flag; })                                           \
            return contains(JsonFields<T>::flag, member);                                          \
        else                                                                                       \
            return false;                                                                          \
    }
ZUVEX_JSON_FIELD_FLAG(writeNull)
ZUVEX_JSON_FIELD_FLAG(truncate)
ZUVEX_JSON_FIELD_FLAG(defaulted)
ZUVEX_JSON_FIELD_FLAG(lenient)
ZUVEX_JSON_FIELD_FLAG(nullIsAbsent)
#undef ZUVEX_JSON_FIELD_FLAG

template<class T>
constexpr bool hasChoices(std::string_view member)
{
    if constexpr (requires { JsonFields<T>::choices; }) {
        for (const JsonChoice& c : JsonFields<T>::choices)
            if (c.member == member)
                return true;
    }
    return false;
}

template<class T>
constexpr std::string_view orMemberOf(std::string_view member)
{
    if constexpr (requires { JsonFields<T>::orMember; }) {
        for (const JsonOrMember& m : JsonFields<T>::orMember)
            if (m.member == member)
                return m.other;
    }
    return {};
}

template<class T>
using Members = boost::describe::describe_members<T, boost::describe::mod_public | boost::describe::mod_inherited>;

template<class T>
constexpr bool isMember(std::string_view name)
{
    bool found = false;
    boost::mp11::mp_for_each<Members<T>>([&](auto d) { found = found || std::string_view(d.name) == name; });
    return found;
}

// A name in a rule table that is no member of the type is a typo that would silently do nothing.
template<class T>
constexpr bool tablesNameMembers()
{
    auto all = [](const auto& names) {
        for (std::string_view n : names)
            if (!isMember<T>(n))
                return false;
        return true;
    };
    bool ok = true;
    if constexpr (requires { JsonFields<T>::keys; })
        for (const JsonKey& k : JsonFields<T>::keys)
            ok = ok && isMember<T>(k.member);
    if constexpr (requires { JsonFields<T>::writeNull; })
        ok = ok && all(JsonFields<T>::writeNull);
    if constexpr (requires { JsonFields<T>::truncate; })
        ok = ok && all(JsonFields<T>::truncate);
    if constexpr (requires { JsonFields<T>::defaulted; })
        ok = ok && all(JsonFields<T>::defaulted);
    if constexpr (requires { JsonFields<T>::lenient; })
        ok = ok && all(JsonFields<T>::lenient);
    if constexpr (requires { JsonFields<T>::nullIsAbsent; })
        ok = ok && all(JsonFields<T>::nullIsAbsent);
    if constexpr (requires { JsonFields<T>::choices; })
        for (const JsonChoice& c : JsonFields<T>::choices)
            ok = ok && isMember<T>(c.member);
    if constexpr (requires { JsonFields<T>::orMember; })
        for (const JsonOrMember& m : JsonFields<T>::orMember)
            ok = ok && isMember<T>(m.member) && isMember<T>(m.other);
    return ok;
}

template<class T>
struct IsOptional : std::false_type
{
};
template<class T>
struct IsOptional<std::optional<T>> : std::true_type
{
};

inline QLatin1StringView latin1(std::string_view s)
{
    return QLatin1StringView(s.data(), qsizetype(s.size()));
}

template<class T>
constexpr std::size_t memberCount = boost::mp11::mp_size<Members<T>>::value;

// Member indices in the order of their wire keys: for ASCII keys the order in which a QJsonObject
// keeps its members (any other order only makes the walk below try more keys).
template<class T>
constexpr std::array<std::size_t, memberCount<T>> keyOrder()
{
    std::array<std::string_view, memberCount<T>> keys{};
    std::size_t i = 0;
    boost::mp11::mp_for_each<Members<T>>([&](auto d) { keys[i++] = keyOf<T>(decltype(d)::name); });
    std::array<std::size_t, memberCount<T>> order{};
    for (i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
    return order;
}

// Where each described member sits in an object (its end when absent), found in one walk over the
// object's members that tries the key after the last one found first. The object's keys are read
// in place as CBOR values (the same members in the same order): as strings they would be a copy
// each, and a lookup per described member costs a binary search of comparisons.
template<class T>
class MemberValues
{
public:
    explicit MemberValues(const QJsonObject& object)
    {
        constexpr std::size_t count = memberCount<T>;
        m_found.fill(object.constEnd());
        if constexpr (count > 0) {
            static constexpr std::array<std::size_t, count> order = keyOrder<T>();
            static const std::array<QCborValue, count> keys = [] {
                std::array<std::string_view, count> names{};
                std::size_t i = 0;
                boost::mp11::mp_for_each<Members<T>>([&](auto d) { names[i++] = keyOf<T>(decltype(d)::name); });
                std::array<QCborValue, count> byKey;
                for (i = 0; i < count; ++i)
                    byKey[i] = QCborValue(latin1(names[order[i]]));
                return byKey;
            }();
            const QCborMap members = QCborMap::fromJsonObject(object);
            std::size_t found = 0;
            std::size_t next = 0;
            qsizetype index = 0;
            for (auto it = members.constBegin(); it != members.constEnd() && found < count; ++it, ++index) {
                const auto key = it.key();
                for (std::size_t tried = 0; tried < count; ++tried) {
                    const std::size_t at = (next + tried) % count;
                    if (key == keys[at]) {
                        m_found[order[at]] = object.constBegin() + index;
                        next = at + 1;
                        ++found;
                        break;
                    }
                }
            }
        }
    }

    QJsonObject::const_iterator operator[](std::size_t member) const { return m_found[member]; }

private:
    std::array<QJsonObject::const_iterator, memberCount<T>> m_found;
};

//! Writes a value with its codec's own write, or else as Qt writes the codec's encode.
template<class T>
void write(JsonWriter& w, const T& value)
{
    if constexpr (requires { JsonCodec<T>::write(w, value); })
        JsonCodec<T>::write(w, value);
    else
        w.value(JsonCodec<T>::encode(value));
}

//! A member's key, with whether it can be written as it is.
struct MemberKey
{
    std::string_view text;
    bool plain;
};

inline void writeKey(JsonWriter& w, MemberKey key)
{
    if (key.plain)
        w.plainKey(key.text);
    else
        w.key(QString(latin1(key.text)));
}

} // namespace json::detail

template<>
struct JsonCodec<bool>
{
    template<json::JsonInput V>
    static bool decode(const V& v, JsonOptions = {})
    {
        if (!v.isBool())
            json::detail::fail("expected a bool");
        return v.toBool();
    }
    static QJsonValue encode(bool b) { return QJsonValue(b); }
    static void write(JsonWriter& w, bool b) { w.boolean(b); }
};

template<>
struct JsonCodec<QString>
{
    template<json::JsonInput V>
    static QString decode(const V& v, JsonOptions = {})
    {
        if (!v.isString())
            json::detail::fail("expected a string");
        return v.toString();
    }
    static QJsonValue encode(const QString& s) { return QJsonValue(s); }
    static void write(JsonWriter& w, const QString& s) { w.string(s); }
};

//! Bytes travel as base64 text.
template<>
struct JsonCodec<QByteArray>
{
    static QByteArray decode(const QJsonValue& v, JsonOptions = {});
    static QJsonValue encode(const QByteArray& b);
    static void write(JsonWriter& w, const QByteArray& b);
};

template<class T>
struct JsonCodec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>>
{
    static_assert(sizeof(T) <= 8 && !(std::is_unsigned_v<T> && sizeof(T) == 8),
                  "64-bit unsigned integers do not survive QJsonValue");

    template<json::JsonInput V>
    static T decode(const V& v, JsonOptions options = {})
    {
        if (!v.isDouble())
            json::detail::fail("expected a number");
        // toInteger gives its default for a fraction or a value outside 64 bits: two
        // different defaults tell that apart from a real 0 or 1.
        const qint64 a = v.toInteger(0);
        const qint64 b = v.toInteger(1);
        qint64 whole = a;
        if (a != b) {
            const double d = v.toDouble();
            // 2^63 is the first double past qint64's range.
            if (!options.truncate || !std::isfinite(d) || d >= 9223372036854775808.0 || d < -9223372036854775808.0)
                json::detail::fail(std::isfinite(d) && d == std::trunc(d) ? "integer out of range"
                                                                           : "expected an integer");
            whole = static_cast<qint64>(std::trunc(d));
        }
        if constexpr (sizeof(T) < 8 || std::is_unsigned_v<T>) {
            if (whole < qint64(std::numeric_limits<T>::min()) || whole > qint64(std::numeric_limits<T>::max()))
                json::detail::fail("integer out of range");
        }
        return static_cast<T>(whole);
    }
    static QJsonValue encode(T i) { return QJsonValue(qint64(i)); }
    static void write(JsonWriter& w, T i) { w.integer(qint64(i)); }
};

template<class T>
struct JsonCodec<T, std::enable_if_t<std::is_floating_point_v<T>>>
{
    template<json::JsonInput V>
    static T decode(const V& v, JsonOptions = {})
    {
        if (!v.isDouble())
            json::detail::fail("expected a number");
        return static_cast<T>(v.toDouble());
    }
    static QJsonValue encode(T d)
    {
        if (!std::isfinite(d))
            json::detail::failEncode("not a finite number");
        return QJsonValue(double(d));
    }
    static void write(JsonWriter& w, T d)
    {
        if (!std::isfinite(d))
            json::detail::failEncode("not a finite number");
        w.number(double(d));
    }
};

namespace json {

//! The case with exactly this wire text, or absent (no fallback).
template<class E>
std::optional<E> enumFromWire(QStringView text)
{
    for (const auto& c : JsonEnum<E>::cases)
        if (text == detail::latin1(c.wire))
            return c.value;
    return std::nullopt;
}

//! The wire text of a case; a null string for a case without one (a case's text, even an empty
//! one, is never null).
template<class E>
QString enumToWire(E value)
{
    for (const auto& c : JsonEnum<E>::cases)
        if (c.value == value)
            return QString(detail::latin1(c.wire));
    return QString();
}

} // namespace json

template<class E>
struct JsonCodec<E, std::enable_if_t<std::is_enum_v<E> && requires { JsonEnum<E>::cases; }>>
{
    template<json::JsonInput V>
    static E decode(const V& v, JsonOptions = {})
    {
        if (!v.isString())
            json::detail::fail("expected a string");
        const QString text = v.toString();
        if (const std::optional<E> e = json::enumFromWire<E>(text))
            return *e;
        if constexpr (requires { JsonEnum<E>::fallback; })
            return JsonEnum<E>::fallback;
        else
            json::detail::failUnknownEnum(text);
    }
    static QJsonValue encode(E e)
    {
        const QString wire = json::enumToWire(e);
        if (wire.isNull())
            json::detail::failEncode("enum case without a wire text");
        return QJsonValue(wire);
    }
    static void write(JsonWriter& w, E e)
    {
        for (const auto& c : JsonEnum<E>::cases)
            if (c.value == e)
                return w.latin1String(c.wire);
        json::detail::failEncode("enum case without a wire text");
    }
};

template<class T>
struct JsonCodec<std::optional<T>>
{
    template<json::JsonInput V>
    static std::optional<T> decode(const V& v, JsonOptions options = {})
    {
        if (v.isNull() || v.isUndefined())
            return std::nullopt;
        return JsonCodec<T>::decode(v, options);
    }
    static QJsonValue encode(const std::optional<T>& o)
    {
        return o ? JsonCodec<T>::encode(*o) : QJsonValue(QJsonValue::Null);
    }
    static void write(JsonWriter& w, const std::optional<T>& o)
    {
        if (o)
            json::detail::write(w, *o);
        else
            w.null();
    }
};

template<class T>
struct JsonCodec<QList<T>>
{
    template<json::JsonInput V>
    static QList<T> decode(const V& v, JsonOptions options = {})
    {
        if (!v.isArray())
            json::detail::fail("expected an array");
        const QJsonArray array = v.toArray();
        QList<T> out;
        out.reserve(array.size());
        const QJsonArray::const_iterator first = array.begin();
        for (qsizetype i = 0; i < array.size(); ++i) {
            try {
                // Read in place: a QJsonValue copy of each element costs as much as its decoding.
                out.append(JsonCodec<T>::decode(first[i], options));
            } catch (JsonDecodeError& e) {
                e.prependIndex(i);
                throw;
            }
        }
        return out;
    }
    static QJsonValue encode(const QList<T>& list)
    {
        QJsonArray array;
        qsizetype i = 0;
        for (const T& element : list) {
            try {
                array.append(JsonCodec<T>::encode(element));
            } catch (JsonEncodeError& e) {
                e.prependIndex(i);
                throw;
            }
            ++i;
        }
        return array;
    }
    static void write(JsonWriter& w, const QList<T>& list)
    {
        w.beginArray();
        qsizetype i = 0;
        for (const T& element : list) {
            try {
                json::detail::write(w, element);
            } catch (JsonEncodeError& e) {
                e.prependIndex(i);
                throw;
            }
            ++i;
        }
        w.endArray();
    }
};

template<class T>
struct JsonCodec<QMap<QString, T>>
{
    template<json::JsonInput V>
    static QMap<QString, T> decode(const V& v, JsonOptions options = {})
    {
        if (!v.isObject())
            json::detail::fail("expected an object");
        const QJsonObject object = v.toObject();
        QMap<QString, T> out;
        for (auto it = object.begin(); it != object.end(); ++it) {
            try {
                out.insert(it.key(), JsonCodec<T>::decode(it.value(), options));
            } catch (JsonDecodeError& e) {
                e.prependMapKey(it.key());
                throw;
            }
        }
        return out;
    }
    static QJsonValue encode(const QMap<QString, T>& map)
    {
        QJsonObject object;
        for (auto it = map.begin(); it != map.end(); ++it) {
            try {
                object.insert(it.key(), JsonCodec<T>::encode(it.value()));
            } catch (JsonEncodeError& e) {
                e.prependMapKey(it.key());
                throw;
            }
        }
        return object;
    }
    static void write(JsonWriter& w, const QMap<QString, T>& map)
    {
        w.beginObject();
        for (auto it = map.begin(); it != map.end(); ++it) {
            try {
                w.key(it.key());
                json::detail::write(w, it.value());
            } catch (JsonEncodeError& e) {
                e.prependMapKey(it.key());
                throw;
            }
        }
        w.endObject();
    }
};

namespace json::detail {

//! The codec of a described struct.
template<class T>
struct RecordCodec
{
    static_assert(tablesNameMembers<T>(), "a JsonFields table names a member the type lacks");

    template<JsonInput V>
    static T decode(const V& v, JsonOptions = {})
    {
        if (!v.isObject())
            fail("expected an object");
        return fromObject(v.toObject());
    }

    static T fromObject(const QJsonObject& object)
    {
        const MemberValues<T> fields(object);
        T out{};
        std::size_t index = 0;
        [[maybe_unused]] std::array<bool, memberCount<T>> absent{};
        boost::mp11::mp_for_each<Members<T>>([&](auto d) {
            constexpr std::string_view name = decltype(d)::name;
            std::string_view key = keyOf<T>(name);
            using M = std::remove_cvref_t<decltype(out.*d.pointer)>;
            QJsonObject::const_iterator found = fields[index++];
            [[maybe_unused]] double scale = 1;
            if constexpr (hasChoices<T>(name) || nullIsAbsent<T>(name)) {
                if (found != object.constEnd() && (*found).isNull())
                    found = object.constEnd();
            }
            if constexpr (hasChoices<T>(name)) {
                for (const JsonChoice& c : JsonFields<T>::choices) {
                    if (found != object.constEnd())
                        break;
                    if (c.member != name)
                        continue;
                    const QJsonObject::const_iterator other = object.constFind(latin1(c.key));
                    if (other != object.constEnd() && !(*other).isNull()) {
                        found = other;
                        key = c.key;
                        scale = c.scale;
                    }
                }
            }
            try {
                if (found == object.constEnd()) {
                    if constexpr (!orMemberOf<T>(name).empty()) {
                        absent[index - 1] = true;
                        return;
                    }
                    if constexpr (!IsOptional<M>::value) {
                        if (!defaulted<T>(name) && !lenient<T>(name))
                            fail("missing");
                    }
                    return;
                }
                const QJsonValueConstRef field = *found;
                if constexpr (!IsOptional<M>::value) {
                    if (field.isNull() && defaulted<T>(name))
                        return;
                }
                out.*d.pointer = JsonCodec<M>::decode(field, JsonOptions{truncate<T>(name)});
                if constexpr (hasChoices<T>(name)) {
                    if constexpr (std::is_floating_point_v<M>)
                        out.*d.pointer *= scale;
                    else if constexpr (IsOptional<M>::value) {
                        if constexpr (std::is_floating_point_v<typename M::value_type>)
                            *(out.*d.pointer) *= scale;
                    }
                }
            } catch (JsonDecodeError& e) {
                if (lenient<T>(name)) {
                    out.*d.pointer = T{}.*d.pointer;
                    return;
                }
                e.prependMember(key);
                throw;
            }
        });
        if constexpr (requires { JsonFields<T>::orMember; }) {
            index = 0;
            boost::mp11::mp_for_each<Members<T>>([&](auto d) {
                constexpr std::string_view other = orMemberOf<T>(decltype(d)::name);
                if constexpr (!other.empty()) {
                    if (absent[index]) {
                        boost::mp11::mp_for_each<Members<T>>([&](auto o) {
                            if constexpr (std::string_view(decltype(o)::name) == other) {
                                static_assert(std::is_same_v<std::remove_cvref_t<decltype(out.*d.pointer)>,
                                                             std::remove_cvref_t<decltype(out.*o.pointer)>>,
                                              "a member can take only the value of a member of its own type");
                                out.*d.pointer = out.*o.pointer;
                            }
                        });
                    }
                }
                ++index;
            });
        }
        return out;
    }

    static QJsonValue encode(const T& in)
    {
        QJsonObject object;
        forEachWritten(in, [&](json::detail::MemberKey key, const auto& member) {
            using M = std::remove_cvref_t<decltype(member)>;
            if constexpr (std::is_null_pointer_v<M>)
                object.insert(json::detail::latin1(key.text), QJsonValue(QJsonValue::Null));
            else
                object.insert(json::detail::latin1(key.text), JsonCodec<M>::encode(member));
        });
        return object;
    }

    static void write(JsonWriter& w, const T& in)
    {
        w.beginObject();
        forEachWritten(in, [&](json::detail::MemberKey key, const auto& member) {
            using M = std::remove_cvref_t<decltype(member)>;
            json::detail::writeKey(w, key);
            if constexpr (std::is_null_pointer_v<M>)
                w.null();
            else
                json::detail::write(w, member);
        });
        w.endObject();
    }

private:
    // The members encoding writes, in their described order: put(key, member) for each one that
    // is present, put(key, nullptr) for an absent one that is written as null.
    template<class Put>
    static void forEachWritten(const T& in, Put&& put)
    {
        boost::mp11::mp_for_each<Members<T>>([&](auto d) {
            constexpr std::string_view name = decltype(d)::name;
            constexpr MemberKey key{keyOf<T>(name), JsonWriter::isPlain(keyOf<T>(name))};
            using M = std::remove_cvref_t<decltype(in.*d.pointer)>;
            const M& member = in.*d.pointer;
            if constexpr (IsOptional<M>::value) {
                if (!member) {
                    if (writeNull<T>(name))
                        put(key, nullptr);
                    return;
                }
            }
            try {
                put(key, member);
            } catch (JsonEncodeError& e) {
                e.prependMember(key.text);
                throw;
            }
        });
    }
};

//! The codec of a described struct whose members are compiled once, in the file that names it in
//! ZUVEX_JSON_RECORD_CODEC (JsonRecordCodec.h), instead of in every file that reads or writes it.
template<class T>
struct SeparateRecordCodec
{
    template<JsonInput V>
    static T decode(const V& v, JsonOptions = {})
    {
        if (!v.isObject())
            fail("expected an object");
        return fromObject(v.toObject());
    }

    static T fromObject(const QJsonObject& object);
    static QJsonValue encode(const T& in);
    static void write(JsonWriter& w, const T& in);
};

//! Whether a described struct's codec is compiled apart: an overload of
//! `codecCompiledApart(const T*)` found by argument-dependent lookup says so.
template<class T>
concept CodecCompiledApart = requires(const T* p) {
    { codecCompiledApart(p) } -> std::same_as<bool>;
};

} // namespace json::detail

template<class T>
struct JsonCodec<T, std::enable_if_t<boost::describe::has_describe_members<T>::value && !std::is_union_v<T>>>
    : std::conditional_t<json::detail::CodecCompiledApart<T>, json::detail::SeparateRecordCodec<T>,
                         json::detail::RecordCodec<T>>
{
};

namespace json {

//! Reads a model from a JSON value; throws JsonDecodeError.
template<class T>
T decode(const QJsonValue& value)
{
    return JsonCodec<T>::decode(value, JsonOptions{});
}

//! Writes a model as a JSON value; throws JsonEncodeError.
template<class T>
QJsonValue encode(const T& value)
{
    return JsonCodec<T>::encode(value);
}

//! Parses JSON text of any top-level kind, scalars included; throws JsonDecodeError.
QJsonValue parse(const QByteArray& text);

//! Compact JSON text of any value, scalars included.
QByteArray serialize(const QJsonValue& value);

template<class T>
T decodeBytes(const QByteArray& text)
{
    return decode<T>(parse(text));
}

//! Writes a model into JSON text being built, members in their described order; throws
//! JsonEncodeError.
template<class T>
void write(JsonWriter& w, const T& value)
{
    detail::write(w, value);
}

//! Compact JSON text of a model, members in their described order; throws JsonEncodeError.
template<class T>
QByteArray encodeBytes(const T& value)
{
    JsonWriter w;
    detail::write(w, value);
    return w.take();
}

//! The member `key` of an object as T, for codecs written by hand; a failure names the key. A
//! missing key fails with "missing" unless T is an optional (a missing or null optional is absent).
template<class T>
T decodeMember(const QJsonObject& object, std::string_view key, JsonOptions options = {})
{
    const QJsonValue field = object.value(detail::latin1(key));
    try {
        if constexpr (!detail::IsOptional<T>::value) {
            if (field.isUndefined())
                detail::fail("missing");
        }
        return JsonCodec<T>::decode(field, options);
    } catch (JsonDecodeError& e) {
        e.prependMember(key);
        throw;
    }
}

//! Writes `value` under `key`; a failure names the key.
template<class T>
void encodeMember(QJsonObject& object, std::string_view key, const T& value)
{
    try {
        object.insert(detail::latin1(key), JsonCodec<T>::encode(value));
    } catch (JsonEncodeError& e) {
        e.prependMember(key);
        throw;
    }
}

} // namespace json
} // namespace zuvex

#include "ZuvexCore/Support/ModelHash.h"
