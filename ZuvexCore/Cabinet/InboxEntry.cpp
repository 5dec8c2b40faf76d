#include "ZuvexCore/Cabinet/InboxEntry.h"

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

template<class T>
T readKey(const QJsonValue& field, std::string_view key, JsonOptions options = {})
{
    try {
        return JsonCodec<T>::decode(field, options);
    } catch (JsonDecodeError& e) {
        e.prependMember(key);
        throw;
    }
}

bool present(const QJsonValue& v)
{
    return !v.isUndefined() && !v.isNull();
}

// The first key wins when it holds a value; the second is read only in its absence.
template<class T>
std::optional<T> readEither(const QJsonObject& object, std::string_view first, std::string_view second)
{
    const QJsonValue a = object.value(json::detail::latin1(first));
    if (present(a))
        return readKey<T>(a, first);
    const QJsonValue b = object.value(json::detail::latin1(second));
    if (present(b))
        return readKey<T>(b, second);
    return std::nullopt;
}

} // namespace

InboxEntry JsonCodec<InboxEntry>::decode(const QJsonValue& value, JsonOptions)
{
    if (!value.isObject())
        json::detail::fail("expected an object");
    const QJsonObject object = value.toObject();
    InboxEntry entry;
    const QJsonValue name = object.value("name"_L1);
    if (name.isUndefined()) {
        JsonDecodeError e(u"missing"_s);
        e.prependMember("name");
        throw e;
    }
    entry.name = readKey<QString>(name, "name");
    entry.path = readEither<QString>(object, "rel", "path").value_or(entry.name);
    entry.isDir = readEither<bool>(object, "dir", "isDir").value_or(false);
    if (const QJsonValue size = object.value("size"_L1); present(size))
        entry.size = readKey<qint64>(size, "size", JsonOptions{.truncate = true});
    if (const QJsonValue updated = object.value("updatedAt"_L1); present(updated))
        entry.updatedAt = readKey<double>(updated, "updatedAt");
    return entry;
}

QJsonValue JsonCodec<InboxEntry>::encode(const InboxEntry& entry)
{
    QJsonObject object;
    object.insert("name"_L1, entry.name);
    object.insert("rel"_L1, entry.path);
    object.insert("dir"_L1, entry.isDir);
    object.insert("size"_L1, entry.size);
    try {
        object.insert("updatedAt"_L1, JsonCodec<double>::encode(entry.updatedAt));
    } catch (JsonEncodeError& e) {
        e.prependMember("updatedAt");
        throw;
    }
    return object;
}

} // namespace zuvex
