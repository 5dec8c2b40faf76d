#pragma once

#include "ZuvexCore/V2/Models/V2Record.h"

#include <QList>
#include <QString>

#include <optional>

namespace zuvex::V2 {

//! A partial change of a feature's card: an absent field leaves that part alone, a present list
//! replaces the whole list.
struct FeatureCardPatch
{
    std::optional<QString> goal = {};
    std::optional<QList<QString>> decided = {};
    std::optional<QList<QString>> questions = {};
    std::optional<QList<QString>> forbidden = {};
};
BOOST_DESCRIBE_STRUCT(FeatureCardPatch, (), (goal, decided, questions, forbidden))

} // namespace zuvex::V2
