#pragma once

#include "ZuvexCore/V2/Models/V2Record.h"

#include <QString>

#include <optional>

namespace zuvex::V2 {

//! One custom section of the owner's cabinet.
struct CustomSection
{
    QString id;
    QString title;
    QString subtitle;
    QString projectId;
    std::optional<QString> icon;
    std::optional<QString> webUrl;
    std::optional<QString> dataPath; // where on the server the section's content is read from
};
BOOST_DESCRIBE_STRUCT(CustomSection, (), (id, title, subtitle, projectId, icon, webUrl, dataPath))

} // namespace zuvex::V2
