/*
 * Converts an exchange folder entry between JSON and InboxEntry. Decoding accepts two spellings of
 * the path and folder keys and falls back to defaults, so name is the only member not read as
 * optional. Encoding writes the spelling that decoding tries first.
 */
#include "ZuvexCore/Cabinet/InboxEntry.h"

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

// The first key wins when it holds a value; the second is read only in its absence.
template<class T>
std::optional<T> readEither(const QJsonObject& object, std::string_view first, std::string_view second)
{
    // Presence decides, not the value: {"dir": false, "isDir": true} gives false, because the
    // optional holding false still counts as found.
    if (std::optional<T> a = json::decodeMember<std::optional<T>>(object, first))
        return a;
    return json::decodeMember<std::optional<T>>(object, second);
}

} // namespace

InboxEntry JsonCodec<InboxEntry>::decode(const QJsonValue& value, JsonOptions)
{
    if (!value.isObject())
        json::detail::fail("expected an object");
    const QJsonObject object = value.toObject();
    InboxEntry entry;
    entry.name = json::decodeMember<QString>(object, "name");
    // Needs entry.name already set: with neither "rel" nor "path", {"name": "a.txt"} gets the path
    // "a.txt".
    entry.path = readEither<QString>(object, "rel", "path").value_or(entry.name);
    entry.isDir = readEither<bool>(object, "dir", "isDir").value_or(false);
    const JsonOptions truncate{.truncate = true};
    if (const std::optional<qint64> size = json::decodeMember<std::optional<qint64>>(object, "size", truncate))
        entry.size = *size;
    if (const std::optional<double> updated = json::decodeMember<std::optional<double>>(object, "updatedAt"))
        entry.updatedAt = *updated;
    return entry;
}

QJsonValue JsonCodec<InboxEntry>::encode(const InboxEntry& entry)
{
    QJsonObject object;
    object.insert("name"_L1, entry.name);
    object.insert("rel"_L1, entry.path);
    object.insert("dir"_L1, entry.isDir);
    object.insert("size"_L1, entry.size);
    json::encodeMember(object, "updatedAt", entry.updatedAt);
    return object;
}

} // namespace zuvex
