#pragma once

#include "ZuvexCore/V2/Models/FeatureCardPatch.h"

#include <QString>

#include <optional>

namespace zuvex::V2 {

//! The body that creates a feature in a project.
struct FeatureCreateRequest
{
    QString title;
    std::optional<QString> direction = {};
    std::optional<QString> id = {}; // absent: the console chooses one
    std::optional<QString> previewPath = {}; // empty counts as none
    std::optional<FeatureCardPatch> card = {};
};
BOOST_DESCRIBE_STRUCT(FeatureCreateRequest, (), (title, direction, id, previewPath, card))

} // namespace zuvex::V2
