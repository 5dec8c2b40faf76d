#include "ZuvexCore/Cabinet/ProjectPage.h"

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

bool present(const QJsonValue& v)
{
    return !v.isUndefined() && !v.isNull();
}

template<class T>
T readKey(const QJsonObject& object, std::string_view key)
{
    try {
        return JsonCodec<T>::decode(object.value(json::detail::latin1(key)));
    } catch (JsonDecodeError& e) {
        e.prependMember(key);
        throw;
    }
}

} // namespace

ProjectPage JsonCodec<ProjectPage>::decode(const QJsonValue& value, JsonOptions)
{
    if (!value.isObject())
        json::detail::fail("expected an object");
    const QJsonObject object = value.toObject();
    ProjectPage page;
    if (!present(object.value("url"_L1))) {
        JsonDecodeError e(u"missing"_s);
        e.prependMember("url");
        throw e;
    }
    page.url = readKey<QString>(object, "url");

    // Only the first name key that holds a value is read; the later ones are never looked at.
    bool named = false;
    for (std::string_view key : {std::string_view("title"), std::string_view("name"), std::string_view("rel")}) {
        if (present(object.value(json::detail::latin1(key)))) {
            page.name = readKey<QString>(object, key);
            named = true;
            break;
        }
    }
    if (!named)
        page.name = page.url;

    if (present(object.value("updatedAt"_L1)))
        page.updatedAt = readKey<double>(object, "updatedAt");
    else if (present(object.value("mtime"_L1)))
        page.updatedAt = readKey<double>(object, "mtime") * 1000;
    return page;
}

QJsonValue JsonCodec<ProjectPage>::encode(const ProjectPage& page)
{
    QJsonObject object;
    object.insert("title"_L1, page.name);
    object.insert("url"_L1, page.url);
    if (page.updatedAt) {
        try {
            object.insert("updatedAt"_L1, JsonCodec<double>::encode(*page.updatedAt));
        } catch (JsonEncodeError& e) {
            e.prependMember("updatedAt");
            throw;
        }
    }
    return object;
}

} // namespace zuvex
