#pragma once

#include "ZuvexCore/Support/Json.h"

#include <QString>

namespace zuvex {

//! One file or folder of the exchange folder shared with the agents.
struct InboxEntry
{
    QString name;
    QString path; //!< where the entry lies in the exchange folder; what the calls take
    bool isDir = false;
    qint64 size = 0;
    double updatedAt = 0; //!< ms since 1970; 0 or less: no time given

    QString id() const { return path; }
    bool operator==(const InboxEntry&) const = default;
};

BOOST_DESCRIBE_STRUCT(InboxEntry, (), (name, path, isDir, size, updatedAt))

// Read from "rel" before "path" and from "dir" before "isDir"; written as "rel" and "dir" only.
template<>
struct JsonFields<InboxEntry>
{
    static constexpr JsonKey keys[] = {{"path", "rel"}, {"isDir", "dir"}};
    static constexpr JsonChoice choices[] = {{"path", "path"}, {"isDir", "isDir"}};
    static constexpr JsonOrMember orMember[] = {{"path", "name"}};
    static constexpr std::string_view defaulted[] = {"isDir", "size", "updatedAt"};
    static constexpr std::string_view truncate[] = {"size"};
};

} // namespace zuvex
