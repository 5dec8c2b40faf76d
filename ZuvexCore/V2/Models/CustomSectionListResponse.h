#pragma once

#include "ZuvexCore/V2/Models/CustomSection.h"

#include <QList>

namespace zuvex::V2 {

//! The answer of the list of the owner's custom sections.
struct CustomSectionListResponse
{
    QList<CustomSection> sections;
};
BOOST_DESCRIBE_STRUCT(CustomSectionListResponse, (), (sections))

} // namespace zuvex::V2
