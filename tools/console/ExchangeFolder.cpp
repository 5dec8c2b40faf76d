/*
 * Keeps a tree of folders and files in a flat map keyed by relative path, and serves it over
 * routes that list, read, create and delete. A folder is an item of its own, and nesting exists
 * only in the keys, so parents and children are found by cutting or comparing paths. The handlers
 * check the path first, then that the item exists, and only then touch the map. They hold the
 * folder weakly, so the pointer from install() must be kept for as long as the routes should work.
 */
#include "tools/console/ExchangeFolder.h"

#include "tools/console/DemoFixture.h"

#include "tools/console/RecordedRequest.h"
#include "tools/console/Response.h"
#include "tools/console/TestConsole.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace zuvex::console {

namespace {

bool isInside(const QString& path)
{
    // The empty path is the root and is accepted here, so handlers that need a real item also test
    // for empty.
    if (path.isEmpty())
        return true;
    if (path.startsWith(u'/'))
        return false;
    // Splitting "a//b" or "a/" yields an empty part, so doubled and trailing slashes are refused
    // too. That leaves one spelling for each key.
    for (const QString& part : path.split(u'/'))
        if (part.isEmpty() || part == "."_L1 || part == ".."_L1)
            return false;
    return true;
}

bool isName(const QString& name)
{
    return !name.isEmpty() && !name.contains(u'/') && name != "."_L1 && name != ".."_L1;
}

QString join(const QString& folder, const QString& name)
{
    return folder.isEmpty() ? name : folder + u'/' + name;
}

QString parentOf(const QString& path)
{
    // "a/b/c" gives "a/b"; a name with no slash gives the empty path, which is the root.
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? QString() : path.left(slash);
}

Response badPath()
{
    return Response::error(400, u"bad_path"_s);
}

Response notFound()
{
    return Response::error(404, u"not_found"_s);
}

Response ok()
{
    return Response::json(QJsonObject{{u"ok"_s, true}});
}

} // namespace

void ExchangeFolder::addFolder(const QString& path)
{
    // Climbs from the path to the root: "a/b/c" stores "a/b/c", "a/b" and "a". The root itself is
    // never stored, so the empty path does nothing.
    for (QString at = path; !at.isEmpty(); at = parentOf(at))
        items.insert(at, Item{true, {}, 0});
}

void ExchangeFolder::addFile(const QString& path, const QByteArray& bytes, double updatedAt)
{
    addFolder(parentOf(path));
    items.insert(path, Item{false, bytes, updatedAt});
}

void ExchangeFolder::loadDemo()
{
    const QJsonObject data = demo::fixture().value(u"exchange"_s).toObject();
    for (const QJsonValue& v : data.value(u"files"_s).toArray())
        addFile(v[u"path"_s].toString(), v[u"text"_s].toString().toUtf8(), demo::ago(v[u"minutesAgo"_s]));
    for (const QJsonValue& folder : data.value(u"folders"_s).toArray())
        addFolder(folder.toString());
}

std::shared_ptr<ExchangeFolder> ExchangeFolder::install(TestConsole& console)
{
    auto folder = std::make_shared<ExchangeFolder>();
    std::weak_ptr<ExchangeFolder> weak = folder;
    // The root has no item in the map, so it counts as a folder without a lookup.
    const auto isFolder = [weak](const QString& path) {
        const auto self = weak.lock();
        return path.isEmpty() || (self && self->items.contains(path) && self->items.value(path).dir);
    };

    console.route("GET", u"/api/inbox"_s, [weak, isFolder](const RecordedRequest& r) {
        const auto self = weak.lock();
        const QString path = r.queryValue("path");
        if (!self || !isInside(path))
            return badPath();
        if (!isFolder(path))
            return notFound();
        QList<std::pair<QString, Item>> inside;
        // Scans the whole map and keeps the items whose parent is this folder, so deeper
        // descendants stay out. The second test matters for the root, as the empty path is its own
        // parent.
        for (auto it = self->items.cbegin(); it != self->items.cend(); ++it)
            if (parentOf(it.key()) == path && it.key() != path)
                inside.append({it.key(), it.value()});
        // The map iterates in key order; a stable sort that compares nothing but the folder flag
        // keeps that order within folders and within files.
        std::stable_sort(inside.begin(), inside.end(),
                         [](const auto& a, const auto& b) { return a.second.dir && !b.second.dir; });
        QJsonArray entries;
        for (const auto& [rel, item] : inside)
            entries.append(QJsonObject{{u"name"_s, rel.section(u'/', -1)},
                                       {u"rel"_s, rel},
                                       {u"dir"_s, item.dir},
                                       {u"size"_s, qint64(item.bytes.size())},
                                       {u"updatedAt"_s, item.updatedAt}});
        return Response::json(QJsonObject{{u"entries"_s, entries}});
    });

    console.route("GET", u"/api/inbox/file"_s, [weak](const RecordedRequest& r) {
        const auto self = weak.lock();
        const QString path = r.queryValue("path");
        if (!self || path.isEmpty() || !isInside(path))
            return badPath();
        const auto it = self->items.constFind(path);
        if (it == self->items.cend() || it->dir)
            return notFound();
        return Response::bytes(it->bytes, "application/octet-stream"_ba);
    });

    console.route("POST", u"/api/inbox/folder"_s, [weak, isFolder](const RecordedRequest& r) {
        const auto self = weak.lock();
        const QJsonObject body = r.json().toObject();
        const QString path = body.value(u"path"_s).toString();
        const QString name = body.value(u"name"_s).toString();
        if (!self || !isInside(path) || !isName(name))
            return badPath();
        if (!isFolder(path))
            return notFound();
        // A file of that name blocks the new folder as well, since both would share one key.
        if (self->items.contains(join(path, name)))
            return Response::error(409, u"exists"_s);
        self->items.insert(join(path, name), Item{true, {}, double(QDateTime::currentMSecsSinceEpoch())});
        return ok();
    });

    console.route("DELETE", u"/api/inbox"_s, [weak](const RecordedRequest& r) {
        const auto self = weak.lock();
        const QString path = r.queryValue("path");
        if (!self || path.isEmpty() || !isInside(path))
            return badPath();
        if (!self->items.contains(path))
            return notFound();
        // The slash keeps siblings out: deleting "a" removes "a/b" but leaves "ab".
        const QString below = path + u'/';
        for (auto it = self->items.begin(); it != self->items.end();)
            it = it.key() == path || it.key().startsWith(below) ? self->items.erase(it) : std::next(it);
        return ok();
    });

    console.route("POST", u"/api/inbox/file"_s, [weak, isFolder](const RecordedRequest& r) {
        const auto self = weak.lock();
        const QString path = r.queryValue("path");
        const QString name = r.queryValue("name");
        if (!self || !isInside(path) || !isName(name))
            return badPath();
        if (!isFolder(path))
            return notFound();
        const QString rel = join(path, name);
        // Only a folder blocks the upload; an existing file of that name is replaced with the new
        // bytes and time.
        if (self->items.contains(rel) && self->items.value(rel).dir)
            return Response::error(409, u"exists"_s);
        self->items.insert(rel, Item{false, r.body, double(QDateTime::currentMSecsSinceEpoch())});
        return ok();
    });
    return folder;
}

} // namespace zuvex::console
