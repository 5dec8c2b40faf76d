#pragma once

#include "ZuvexCore/V2/Models/V2Record.h"

#include <QString>

#include <optional>

namespace zuvex::V2 {

//! One row of a custom section's list; `icon` names a symbol image.
struct CustomSectionRow
{
    QString icon;
    QString title;
    std::optional<QString> subtitle;
    std::optional<QString> value;
    std::optional<QString> url;
};
BOOST_DESCRIBE_STRUCT(CustomSectionRow, (), (icon, title, subtitle, value, url))

} // namespace zuvex::V2
