#include "ZuvexCore/Cabinet/ProjectPage.h"

using namespace Qt::StringLiterals;

namespace zuvex {

ProjectPage JsonCodec<ProjectPage>::decode(const QJsonValue& value, JsonOptions)
{
    if (!value.isObject())
        json::detail::fail("expected an object");
    const QJsonObject object = value.toObject();
    ProjectPage page;
    // A null url is as good as none.
    const std::optional<QString> url = json::decodeMember<std::optional<QString>>(object, "url");
    if (!url)
        json::detail::failMissing("url");
    page.url = *url;

    // Only the first name key that holds a value is read; the later ones are never looked at.
    std::optional<QString> name;
    for (std::string_view key : {std::string_view("title"), std::string_view("name"), std::string_view("rel")}) {
        name = json::decodeMember<std::optional<QString>>(object, key);
        if (name)
            break;
    }
    page.name = name.value_or(page.url);

    if (const std::optional<double> updated = json::decodeMember<std::optional<double>>(object, "updatedAt"))
        page.updatedAt = updated;
    else if (const std::optional<double> mtime = json::decodeMember<std::optional<double>>(object, "mtime"))
        page.updatedAt = *mtime * 1000;
    return page;
}

QJsonValue JsonCodec<ProjectPage>::encode(const ProjectPage& page)
{
    QJsonObject object;
    object.insert("title"_L1, page.name);
    object.insert("url"_L1, page.url);
    if (page.updatedAt)
        json::encodeMember(object, "updatedAt", *page.updatedAt);
    return object;
}

} // namespace zuvex
