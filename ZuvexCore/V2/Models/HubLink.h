#pragma once

#include "ZuvexCore/V2/Models/V2Record.h"

#include <QString>

#include <optional>

namespace zuvex::V2 {

//! One link of a project's hub.
struct HubLink
{
    QString title;
    QString description;
    std::optional<QString> date;
    bool external = false; // a link to an outside address
    QString href;
};
BOOST_DESCRIBE_STRUCT(HubLink, (), (title, description, date, external, href))

} // namespace zuvex::V2
