#pragma once

#include "ZuvexCore/V2/Models/ColorToken.h"
#include "ZuvexCore/V2/Models/UsageItem.h"

#include <QList>
#include <QString>

#include <optional>

namespace zuvex::V2 {

//! Usage of one project, with the items that make it up.
struct UsageProject
{
    std::optional<QString> projectId = {};
    QString name;
    ColorToken color = ColorToken::unknown;
    double percent = 0;
    QList<UsageItem> items;
};
BOOST_DESCRIBE_STRUCT(UsageProject, (), (projectId, name, color, percent, items))

} // namespace zuvex::V2
