#pragma once

#include "ZuvexCore/V2/Models/FeatureCardPatch.h"
#include "ZuvexCore/V2/Models/FeatureState.h"

#include <QString>

#include <optional>

namespace zuvex::V2 {

//! A partial update of a feature: only the present fields are sent.
struct FeaturePatchRequest
{
    std::optional<QString> title = {};
    std::optional<QString> direction = {};
    std::optional<FeatureState> state = {};
    std::optional<qint64> position = {}; // from 0, among the project's features of the same state
    std::optional<QString> previewPath = {}; // empty clears it
    std::optional<QString> note = {}; // empty clears it
    std::optional<FeatureCardPatch> card = {};
    std::optional<double> contextK = {};
};
BOOST_DESCRIBE_STRUCT(FeaturePatchRequest, (),
                      (title, direction, state, position, previewPath, note, card, contextK))

} // namespace zuvex::V2
