#pragma once

#include "ZuvexCore/V2/Models/V2Record.h"

#include <QList>
#include <QString>

namespace zuvex::V2 {

//! A feature's card: its goal, what is decided, open questions, what is forbidden.
struct FeatureCard
{
    QString goal;
    QList<QString> decided;
    QList<QString> questions;
    QList<QString> forbidden;
};
BOOST_DESCRIBE_STRUCT(FeatureCard, (), (goal, decided, questions, forbidden))

} // namespace zuvex::V2
