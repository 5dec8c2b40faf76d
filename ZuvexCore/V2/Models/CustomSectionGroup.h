#pragma once

#include "ZuvexCore/V2/Models/CustomSectionRow.h"

#include <QList>
#include <QString>

namespace zuvex::V2 {

//! One titled list of a custom section.
struct CustomSectionGroup
{
    QString title;
    QList<CustomSectionRow> rows;
};
BOOST_DESCRIBE_STRUCT(CustomSectionGroup, (), (title, rows))

} // namespace zuvex::V2
