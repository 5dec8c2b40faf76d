#pragma once

#include "ZuvexCore/V2/Models/CustomSectionGroup.h"

#include <QList>
#include <QString>

#include <optional>

namespace zuvex::V2 {

//! The content of one custom section, composed by the server: figures, a notice and lists.
struct CustomSectionData
{
    //! A notice that asks for the owner's attention.
    struct Attention
    {
        QString title;
        QString text;
    };

    //! One key figure, as text.
    struct Stat
    {
        QString value;
        QString label;
    };

    QString id; // the id of its CustomSection
    QString title;
    QString subtitle;
    std::optional<QString> updatedAt;
    std::optional<Attention> attention;
    QList<Stat> stats;
    QList<CustomSectionGroup> groups;
    std::optional<QString> webUrl;
};
BOOST_DESCRIBE_STRUCT(CustomSectionData, (), (id, title, subtitle, updatedAt, attention, stats, groups, webUrl))
BOOST_DESCRIBE_STRUCT(CustomSectionData::Attention, (), (title, text))
BOOST_DESCRIBE_STRUCT(CustomSectionData::Stat, (), (value, label))

} // namespace zuvex::V2
