#pragma once

#include "ZuvexCore/V2/Models/V2Record.h"

#include <QString>

#include <optional>

namespace zuvex::V2 {

//! A file of a project that holds access details; identified by its path.
struct AccessFile
{
    std::optional<QString> projectId;
    QString folder; // the project's folder the file lies in, maybe in a subfolder of it
    QString name;
    QString path; // from the project's folder to `name`
    std::optional<QString> modifiedAt;

    const QString& id() const { return path; }
};
BOOST_DESCRIBE_STRUCT(AccessFile, (), (projectId, folder, name, path, modifiedAt))

} // namespace zuvex::V2
