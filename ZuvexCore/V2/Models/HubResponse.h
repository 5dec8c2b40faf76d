#pragma once

#include "ZuvexCore/V2/Models/HubSection.h"

#include <QList>
#include <QString>

#include <optional>

namespace zuvex::V2 {

//! A project's hub on its own.
struct HubResponse
{
    std::optional<QString> hubSlug;
    QList<HubSection> sections;
};
BOOST_DESCRIBE_STRUCT(HubResponse, (), (hubSlug, sections))

} // namespace zuvex::V2
