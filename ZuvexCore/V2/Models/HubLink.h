#pragma once

#include "ZuvexCore/Support/Json.h"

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

    bool operator==(const HubLink&) const = default;
};
BOOST_DESCRIBE_STRUCT(HubLink, (), (title, description, date, external, href))

} // namespace zuvex::V2
