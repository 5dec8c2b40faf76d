/*
 * Converts JSON between Qt's QJsonValue tree, the JSONValue and JSONObject types, and text.
 * Decoding recurses through decodeValue(), decodeObject() and decodeArray(); encode() and write()
 * go the other way, one building a Qt tree and the other feeding a writer. JSONObject keeps its
 * members sorted by key without duplicates, and lookup, insertion, hashing and pretty printing
 * lean on that. A decoding error gains one key or index per level as it unwinds. The typed readers
 * convert between text, numbers and flags and give nothing where no conversion exists.
 */
#include "ZuvexCore/Relay/JSONValue.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

// Integral values within 64 bits in plain decimal, others the shortest round-trip form
// (scientific below 0.0001).
QString numberText(double number)
{
    // The buffer fits every branch: a 64-bit integer takes at most 20 characters, and the fixed
    // form is reached just by fractions, whose magnitude stays below 2^53.
    char buffer[64];
    std::to_chars_result r{};
    // The range is tested before the cast because converting a double outside qint64 is undefined.
    // -2^63 fits and 2^63 does not, hence >= on one side and < on the other. So 3.0 reads "3", 0.5
    // stays "0.5" and 0.00001 becomes "1e-05".
    if (std::isfinite(number) && number == std::round(number) && number >= -9223372036854775808.0
        && number < 9223372036854775808.0) {
        r = std::to_chars(buffer, buffer + sizeof buffer, static_cast<qint64>(number));
    } else if (!std::isfinite(number) || std::fabs(number) >= 9223372036854775808.0) {
        // No defined text; the shortest form reads as inf, nan or with an exponent.
        r = std::to_chars(buffer, buffer + sizeof buffer, number);
    } else if (std::fabs(number) >= 0.0001) {
        r = std::to_chars(buffer, buffer + sizeof buffer, number, std::chars_format::fixed);
    } else {
        r = std::to_chars(buffer, buffer + sizeof buffer, number, std::chars_format::scientific);
    }
    return QString::fromLatin1(buffer, r.ptr - buffer);
}

// A whole text read as one floating-point literal (also hex, inf, nan); absent otherwise.
std::optional<double> readNumber(const QString& text)
{
    // strtod follows the process locale (Qt sets it from the environment): read in the C locale.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    const QByteArray utf8 = text.toUtf8();
    // strtod skips leading blanks by itself, so they are refused here. The end check below refuses
    // trailing ones, as well as "12px", where parsing stops after two characters.
    if (utf8.isEmpty() || std::isspace(static_cast<unsigned char>(utf8.front())))
        return std::nullopt;
    char* end = nullptr;
    const double value = strtod_l(utf8.constData(), &end, cLocale);
    if (end != utf8.constData() + utf8.size())
        return std::nullopt;
    return value;
}

} // namespace

JSONObject::JSONObject(std::initializer_list<Member> members)
    : JSONObject(QList<Member>(members))
{
}

JSONObject::JSONObject(QList<Member> members)
    : m_members(std::move(members))
{
    const auto byKey = [](const Member& a, const Member& b) { return a.first < b.first; };
    // Parsed objects come sorted already; only built ones need the sort.
    if (!std::is_sorted(m_members.cbegin(), m_members.cend(), byKey))
        std::stable_sort(m_members.begin(), m_members.end(), byKey);
    // Of equal keys, the last given stays.
    qsizetype out = 0;
    // [b:1, a:2, b:3] is sorted to a:2, b:1, b:3; the third then overwrites the second, leaving
    // a:2, b:3. That needs the stable sort, which keeps equal keys in the order given. The next
    // free place, out, never passes i, and the out != i test avoids moving a member onto itself.
    for (qsizetype i = 0; i < m_members.size(); ++i) {
        if (out > 0 && m_members[out - 1].first == m_members[i].first)
            m_members[out - 1] = std::move(m_members[i]);
        else if (out != i)
            m_members[out++] = std::move(m_members[i]);
        else
            ++out;
    }
    m_members.resize(out);
}

JSONObject::const_iterator JSONObject::constFind(const QString& key) const
{
    // Payload objects are small: a walk that mostly stops at a length mismatch beats ordered compares.
    constexpr qsizetype smallObject = 8;
    if (m_members.size() <= smallObject) {
        for (const Member& member : m_members) {
            if (member.first == key)
                return const_iterator(&member);
        }
        return end();
    }
    const auto it = std::lower_bound(m_members.cbegin(), m_members.cend(), key,
                                     [](const Member& m, const QString& k) { return m.first < k; });
    if (it == m_members.cend() || it->first != key)
        return end();
    return const_iterator(&*it);
}

JSONValue JSONObject::value(const QString& key) const
{
    // A missing key gives the same null as a member holding null; callers that must tell them
    // apart need constFind().
    const const_iterator it = constFind(key);
    return it == end() ? JSONValue() : it.value();
}

void JSONObject::insert(const QString& key, JSONValue value)
{
    // The lower bound is either the equal key, whose value is replaced, or the place where a new
    // member keeps the order. Inserting shifts members and may reallocate, so iterators taken
    // earlier no longer hold.
    const auto it = std::lower_bound(m_members.begin(), m_members.end(), key,
                                     [](const Member& m, const QString& k) { return m.first < k; });
    if (it != m_members.end() && it->first == key)
        it->second = std::move(value);
    else
        m_members.insert(it, Member(key, std::move(value)));
}

namespace {

template<class V>
JSONValue decodeValue(const V& v);

// The same few keys recur in every object of a page: one copy of each serves them all, so that a
// page holds and frees far fewer blocks.
QString sharedKey(QString key)
{
    // One table per thread, so no lock is needed; it keeps up to 64 keys alive until the thread
    // ends.
    static thread_local std::array<QString, 64> recent;
    // The mask works as a modulo because 64 is a power of two: hash 70 lands in slot 6. A
    // different key there is replaced, which costs sharing but not correctness, since strings
    // handed out earlier hold their own reference.
    QString& slot = recent[qHash(key) & (recent.size() - 1)];
    if (slot != key)
        slot = std::move(key);
    return slot;
}

JSONObject decodeObject(const QJsonObject& object)
{
    QList<JSONObject::Member> members;
    members.reserve(object.size());
    for (auto it = object.begin(); it != object.end(); ++it) {
        try {
            members.append(JSONObject::Member(sharedKey(it.key()), decodeValue(*it)));
        } catch (JsonDecodeError& e) {
            // Each level adds its own key and rethrows the same exception, so the path reads from
            // the outermost key inward.
            e.prependMapKey(it.key());
            throw;
        }
    }
    return JSONObject(std::move(members));
}

JSONValue::Array decodeArray(const QJsonArray& array)
{
    JSONValue::Array elements;
    elements.reserve(array.size());
    const QJsonArray::const_iterator first = array.begin();
    for (qsizetype i = 0; i < array.size(); ++i) {
        try {
            elements.append(decodeValue(first[i]));
        } catch (JsonDecodeError& e) {
            e.prependIndex(i);
            throw;
        }
    }
    return elements;
}

// Members and elements are read in place: a QJsonValue copy of each costs as much as reading it.
template<class V>
JSONValue decodeValue(const V& v)
{
    switch (v.type()) {
    case QJsonValue::Null:
        return JSONValue();
    case QJsonValue::Bool:
        return JSONValue(v.toBool());
    case QJsonValue::Double:
        return JSONValue(v.toDouble());
    case QJsonValue::String:
        return JSONValue(v.toString());
    case QJsonValue::Array:
        return JSONValue(decodeArray(v.toArray()));
    case QJsonValue::Object:
        return JSONValue(decodeObject(v.toObject()));
    // Qt gives Undefined for a lookup that found nothing, not for a parsed null, so it fails
    // instead of passing as null.
    case QJsonValue::Undefined:
        break;
    }
    throw JsonDecodeError(u"неизвестное значение JSON"_s);
}

} // namespace

JSONObject JsonCodec<JSONObject>::decode(const QJsonValue& v, JsonOptions)
{
    if (!v.isObject())
        json::detail::fail("expected an object");
    return decodeObject(v.toObject());
}

QJsonValue JsonCodec<JSONObject>::encode(const JSONObject& object)
{
    QJsonObject out;
    for (auto it = object.begin(); it != object.end(); ++it) {
        try {
            out.insert(it.key(), JsonCodec<JSONValue>::encode(it.value()));
        } catch (JsonEncodeError& e) {
            e.prependMapKey(it.key());
            throw;
        }
    }
    return out;
}

void JsonCodec<JSONObject>::write(JsonWriter& w, const JSONObject& object)
{
    // If a member throws, endObject() is not reached and the writer is left inside an open object,
    // so its output cannot be used.
    w.beginObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        try {
            w.key(it.key());
            JsonCodec<JSONValue>::write(w, it.value());
        } catch (JsonEncodeError& e) {
            e.prependMapKey(it.key());
            throw;
        }
    }
    w.endObject();
}

JSONValue::JSONValue(QString text)
    : m_value(std::move(text))
{
}

JSONValue::JSONValue(double number)
    : m_value(number)
{
}

JSONValue::JSONValue(bool flag)
    : m_value(flag)
{
}

JSONValue::JSONValue(Object members)
    : m_value(std::make_shared<const Object>(std::move(members)))
{
}

JSONValue::JSONValue(Array elements)
    : m_value(std::make_shared<const Array>(std::move(elements)))
{
}

std::optional<double> JSONValue::asNumber() const
{
    if (const double* d = std::get_if<double>(&m_value))
        return *d;
    return std::nullopt;
}

std::optional<bool> JSONValue::asBool() const
{
    if (const bool* b = std::get_if<bool>(&m_value))
        return *b;
    return std::nullopt;
}

const JSONValue::Object* JSONValue::asObject() const
{
    // The object stays owned by the value, so the pointer is good only as long as some value still
    // holds it. Any other kind gives nullptr.
    const auto* p = std::get_if<std::shared_ptr<const Object>>(&m_value);
    return p ? p->get() : nullptr;
}

const JSONValue::Array* JSONValue::asArray() const
{
    const auto* p = std::get_if<std::shared_ptr<const Array>>(&m_value);
    return p ? p->get() : nullptr;
}

std::optional<JSONValue> JSONValue::operator[](const QString& key) const
{
    // This copies the member where member() does not. A key that holds null gives a value of kind
    // null, while a missing key or a value that is no object gives nothing.
    if (const JSONValue* value = member(key))
        return *value;
    return std::nullopt;
}

const JSONValue* JSONValue::member(const QString& key) const
{
    if (const Object* object = asObject()) {
        const auto it = object->constFind(key);
        if (it != object->constEnd())
            return &*it;
    }
    return nullptr;
}

std::optional<QString> JSONValue::stringValue() const
{
    switch (kind()) {
    case Kind::string:
        return *asString();
    case Kind::number:
        return numberText(*asNumber());
    case Kind::bool_:
        return *asBool() ? u"true"_s : u"false"_s;
    default:
        return std::nullopt;
    }
}

std::optional<double> JSONValue::doubleValue() const
{
    // Text goes through readNumber(), so "0x10" gives 16 and "nan" gives a present NaN. Callers
    // that need a finite number must test for it, as intValue() does.
    switch (kind()) {
    case Kind::number:
        return asNumber();
    case Kind::bool_:
        return *asBool() ? 1.0 : 0.0;
    case Kind::string:
        return readNumber(*asString());
    default:
        return std::nullopt;
    }
}

std::optional<qint64> JSONValue::intValue() const
{
    const std::optional<double> d = doubleValue();
    // NaN would slip through the range check below, since both comparisons are false for it, and
    // the cast would then be undefined.
    if (!d || !std::isfinite(*d))
        return std::nullopt;
    // Fractions are cut toward zero: 3.9 gives 3 and -2.7 gives -2. The value has passed through a
    // double, so integers beyond 2^53 may lose their last digits.
    const double whole = std::trunc(*d);
    // 2^63 is the first double past qint64's range.
    if (whole >= 9223372036854775808.0 || whole < -9223372036854775808.0)
        return std::nullopt;
    return static_cast<qint64>(whole);
}

std::optional<bool> JSONValue::boolValue() const
{
    if (kind() == Kind::bool_)
        return asBool();
    // Any number but zero counts as true, NaN included. Text is not read, so "true" gives nothing
    // here although doubleValue() does accept text.
    if (kind() == Kind::number)
        return *asNumber() != 0.0;
    return std::nullopt;
}

std::optional<QString> JSONValue::stringValue(const QString& key) const
{
    // Nothing comes back in three cases: a missing key, a value that is no object, and a member
    // that cannot be converted. The three keyed readers below work alike.
    const JSONValue* value = member(key);
    return value ? value->stringValue() : std::nullopt;
}

std::optional<double> JSONValue::doubleValue(const QString& key) const
{
    const JSONValue* value = member(key);
    return value ? value->doubleValue() : std::nullopt;
}

std::optional<qint64> JSONValue::intValue(const QString& key) const
{
    const JSONValue* value = member(key);
    return value ? value->intValue() : std::nullopt;
}

std::optional<bool> JSONValue::boolValue(const QString& key) const
{
    const JSONValue* value = member(key);
    return value ? value->boolValue() : std::nullopt;
}

namespace {

void writeJsonString(QByteArray& out, const QString& text)
{
    static constexpr char hex[] = "0123456789abcdef";
    out.append('"');
    for (char c : text.toUtf8()) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '"': out.append("\\\""); break;
        case '\\': out.append("\\\\"); break;
        case '\n': out.append("\\n"); break;
        case '\r': out.append("\\r"); break;
        case '\t': out.append("\\t"); break;
        case '\b': out.append("\\b"); break;
        case '\f': out.append("\\f"); break;
        default:
            if (byte < 0x20)
                out.append("\\u00").append(hex[byte >> 4]).append(hex[byte & 0xF]);
            else
                out.append(c); // the slash too: written unescaped
        }
    }
    out.append('"');
}

// Pretty JSON: sorted keys, two-space indent, " : " between key and value. False when a number
// cannot be written.
bool writePretty(QByteArray& out, const JSONValue& value, int depth)
{
    // The depth counts the enclosing containers: at depth 1, members are indented by four spaces
    // and the closing bracket by two. On false, out keeps a partial text that the caller has to
    // drop.
    const QByteArray indent(2 * (depth + 1), ' ');
    const QByteArray closing(2 * depth, ' ');
    switch (value.kind()) {
    case JSONValue::Kind::string:
        writeJsonString(out, *value.asString());
        return true;
    case JSONValue::Kind::number: {
        const double d = *value.asNumber();
        if (!std::isfinite(d))
            return false;
        out.append(numberText(d).toLatin1());
        return true;
    }
    case JSONValue::Kind::bool_:
        out.append(*value.asBool() ? "true" : "false");
        return true;
    case JSONValue::Kind::null:
        out.append("null");
        return true;
    case JSONValue::Kind::array: {
        const JSONValue::Array& array = *value.asArray();
        if (array.isEmpty()) {
            out.append("[]");
            return true;
        }
        out.append("[\n");
        for (qsizetype i = 0; i < array.size(); ++i) {
            out.append(indent);
            if (!writePretty(out, array[i], depth + 1))
                return false;
            out.append(i + 1 < array.size() ? ",\n" : "\n");
        }
        out.append(closing).append(']');
        return true;
    }
    case JSONValue::Kind::object: {
        const JSONValue::Object& object = *value.asObject();
        if (object.isEmpty()) {
            out.append("{}");
            return true;
        }
        out.append("{\n");
        qsizetype left = object.size();
        // Members are kept in ascending key order (by UTF-16 code units).
        for (auto it = object.begin(); it != object.end(); ++it) {
            out.append(indent);
            writeJsonString(out, it.key());
            out.append(" : ");
            if (!writePretty(out, it.value(), depth + 1))
                return false;
            out.append(--left > 0 ? ",\n" : "\n");
        }
        out.append(closing).append('}');
        return true;
    }
    }
    return false;
}

} // namespace

QString JSONValue::displayText() const
{
    switch (kind()) {
    case Kind::string:
    case Kind::number:
    case Kind::bool_:
        return *stringValue();
    case Kind::null:
        return QString();
    case Kind::array: {
        // Elements are joined one per line and nested arrays flatten: ["a", ["b", null]] gives
        // "a", "b" and an empty line.
        QStringList lines;
        for (const JSONValue& element : *asArray())
            lines.append(element.displayText());
        return lines.join(u'\n');
    }
    case Kind::object: {
        QByteArray out;
        // An infinite or NaN number anywhere inside makes the whole object's text empty, although
        // such a number on its own is shown.
        if (!writePretty(out, *this, 0))
            return QString();
        return QString::fromUtf8(out);
    }
    }
    return QString();
}

bool JSONValue::operator==(const JSONValue& other) const
{
    // No conversion takes place: the number 1 and the text "1" differ. Containers are compared by
    // content, not by pointer, and NaN is unequal even to itself.
    if (kind() != other.kind())
        return false;
    switch (kind()) {
    case Kind::string:
        return *asString() == *other.asString();
    case Kind::number:
        return *asNumber() == *other.asNumber();
    case Kind::bool_:
        return *asBool() == *other.asBool();
    case Kind::object:
        return *asObject() == *other.asObject();
    case Kind::array:
        return *asArray() == *other.asArray();
    case Kind::null:
        return true;
    }
    return false;
}

size_t qHash(const JSONValue& value, size_t seed) noexcept
{
    using Kind = JSONValue::Kind;
    // Equal values must hash alike, so this has to change together with operator==. The kind goes
    // into the seed to tell, say, null from an empty array. The leading :: is needed for plain
    // numbers because the qHash in zuvex hides Qt's global ones.
    const size_t kindSeed = ::qHash(int(value.kind()), seed);
    switch (value.kind()) {
    case Kind::string:
        return ::qHash(*value.asString(), kindSeed);
    case Kind::number: {
        const double d = *value.asNumber();
        return ::qHash(d == 0.0 ? 0.0 : d, kindSeed); // both zeros alike
    }
    case Kind::bool_:
        return ::qHash(*value.asBool(), kindSeed);
    case Kind::object: {
        // Keys are kept sorted, so the hash cannot depend on the order members arrived in.
        size_t h = kindSeed;
        const JSONValue::Object& object = *value.asObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            h = qHashMulti(h, it.key(), it.value());
        return h;
    }
    case Kind::array: {
        size_t h = kindSeed;
        // Each hash seeds the next, so the order of elements counts: [1, 2] and [2, 1] are hashed
        // as different sequences.
        for (const JSONValue& element : *value.asArray())
            h = qHash(element, h);
        return h;
    }
    case Kind::null:
        return kindSeed;
    }
    return kindSeed;
}

JSONValue JsonCodec<JSONValue>::decode(const QJsonValue& v, JsonOptions)
{
    return decodeValue(v);
}

QJsonValue JsonCodec<JSONValue>::encode(const JSONValue& value)
{
    switch (value.kind()) {
    case JSONValue::Kind::string:
        return QJsonValue(*value.asString());
    case JSONValue::Kind::number:
        return JsonCodec<double>::encode(*value.asNumber());
    case JSONValue::Kind::bool_:
        return QJsonValue(*value.asBool());
    case JSONValue::Kind::null:
        return QJsonValue(QJsonValue::Null);
    case JSONValue::Kind::array:
        return JsonCodec<JSONValue::Array>::encode(*value.asArray());
    case JSONValue::Kind::object:
        return JsonCodec<JSONValue::Object>::encode(*value.asObject());
    }
    return QJsonValue(QJsonValue::Null);
}

void JsonCodec<JSONValue>::write(JsonWriter& w, const JSONValue& value)
{
    switch (value.kind()) {
    case JSONValue::Kind::string:
        return w.string(*value.asString());
    case JSONValue::Kind::number:
        return JsonCodec<double>::write(w, *value.asNumber());
    case JSONValue::Kind::bool_:
        return w.boolean(*value.asBool());
    case JSONValue::Kind::null:
        return w.null();
    case JSONValue::Kind::array:
        return JsonCodec<JSONValue::Array>::write(w, *value.asArray());
    case JSONValue::Kind::object:
        return JsonCodec<JSONObject>::write(w, *value.asObject());
    }
    // Reached just for a kind outside the cases: a key already written still needs a value after
    // it.
    w.null();
}

} // namespace zuvex
