#pragma once

#include "ZuvexCore/Support/Json.h"

#include <QString>

#include <optional>

namespace zuvex {

//! A web page an agent published.
struct ProjectPage
{
    QString name;
    QString url;
    std::optional<double> updatedAt; //!< ms since 1970

    QString id() const { return url; }

    bool operator==(const ProjectPage&) const = default;
};

// The console names a page by "title", "name" or "rel" and dates it by "updatedAt" (ms) or
// "mtime" (seconds); the page is written back with "title", "url" and "updatedAt" only.
template<>
struct JsonCodec<ProjectPage>
{
    static ProjectPage decode(const QJsonValue& value, JsonOptions = {});
    static QJsonValue encode(const ProjectPage& page);
};

} // namespace zuvex
