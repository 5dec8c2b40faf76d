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

BOOST_DESCRIBE_STRUCT(ProjectPage, (), (name, url, updatedAt))

// The console names a page by "title", "name" or "rel" and dates it by "updatedAt" (ms) or
// "mtime" (seconds); the page is written back with "title", "url" and "updatedAt" only.
template<>
struct JsonFields<ProjectPage>
{
    static constexpr JsonKey keys[] = {{"name", "title"}};
    static constexpr JsonChoice choices[] = {{"name", "name"}, {"name", "rel"}, {"updatedAt", "mtime", 1000}};
    static constexpr JsonOrMember orMember[] = {{"name", "url"}};
    static constexpr std::string_view nullIsAbsent[] = {"url"};
};

} // namespace zuvex
