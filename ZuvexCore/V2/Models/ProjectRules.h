#pragma once

#include "ZuvexCore/V2/Models/RulesSection.h"

#include <QList>
#include <QString>

#include <optional>

namespace zuvex::V2 {

//! A project's rules file, read as sections.
struct ProjectRules
{
    qint64 lineCount = 0;
    QList<RulesSection> sections;
    std::optional<QString> file;
};
BOOST_DESCRIBE_STRUCT(ProjectRules, (), (lineCount, sections, file))

} // namespace zuvex::V2
