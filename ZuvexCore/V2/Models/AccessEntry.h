#pragma once

#include "ZuvexCore/V2/Models/V2Record.h"

#include <QString>

#include <optional>

namespace zuvex::V2 {

//! One service or system a project uses. It holds no secret, only the access file that does.
struct AccessEntry
{
    QString id;
    std::optional<QString> projectId;
    QString title;
    std::optional<QString> url;
    std::optional<QString> login;
    std::optional<QString> note;
    std::optional<QString> secretAt; // the path of the access file holding the secret
};
BOOST_DESCRIBE_STRUCT(AccessEntry, (), (id, projectId, title, url, login, note, secretAt))

} // namespace zuvex::V2
