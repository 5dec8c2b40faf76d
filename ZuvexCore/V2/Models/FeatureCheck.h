#pragma once

#include "ZuvexCore/V2/Models/CheckVerdict.h"

#include <QString>

#include <optional>

namespace zuvex::V2 {

//! One acceptance check of a feature, addressed by its position.
struct FeatureCheck
{
    QString title;
    QString how; // may be empty
    std::optional<QString> imageKey; // the bytes come from the check image route
    CheckVerdict verdict = CheckVerdict::unknown;
};
BOOST_DESCRIBE_STRUCT(FeatureCheck, (), (title, how, imageKey, verdict))

} // namespace zuvex::V2
