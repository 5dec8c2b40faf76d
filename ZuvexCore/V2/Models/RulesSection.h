#pragma once

#include "ZuvexCore/V2/Models/V2Record.h"

#include <QList>
#include <QString>

#include <optional>

namespace zuvex::V2 {

//! One headed section of a project's rules file.
struct RulesSection
{
    QString heading;
    QString excerpt;
    std::optional<qint64> level; // 2 for a second-level heading
    std::optional<QString> body; // each rule a list line beginning with "- "
    std::optional<QList<QString>> items;
};
BOOST_DESCRIBE_STRUCT(RulesSection, (), (heading, excerpt, level, body, items))

} // namespace zuvex::V2
