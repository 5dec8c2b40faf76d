#pragma once

#include "ZuvexCore/V2/Models/V2Enum.h"

#include <QString>

#include <optional>

namespace zuvex::V2 {

//! One file or folder of the cloud storage, identified by its path from the root.
struct CloudEntry
{
    enum class Kind { folder, file, unknown };
    ZUVEX_V2_NESTED_ENUM(Kind, folder, file, unknown)

    QString path; // "/"-separated, from "/"
    QString name;
    Kind kind = Kind::unknown;
    std::optional<qint64> size; // bytes; a folder may carry the size of its content
    std::optional<QString> modifiedAt;
    std::optional<QString> contentType;

    const QString& id() const { return path; }
};
BOOST_DESCRIBE_STRUCT(CloudEntry, (), (path, name, kind, size, modifiedAt, contentType))

} // namespace zuvex::V2
