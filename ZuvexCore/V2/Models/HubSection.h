#pragma once

#include "ZuvexCore/V2/Models/HubLink.h"

#include <QList>
#include <QString>

namespace zuvex::V2 {

//! A headed section of links of a project's hub.
struct HubSection
{
    QString heading;
    QList<HubLink> links;
};
BOOST_DESCRIBE_STRUCT(HubSection, (), (heading, links))

} // namespace zuvex::V2
