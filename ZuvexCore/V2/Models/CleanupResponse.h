#pragma once

#include "ZuvexCore/V2/Models/CleanupSuggestion.h"

#include <QList>

namespace zuvex::V2 {

//! The console's clean-up suggestions and whether applying them is switched on.
struct CleanupResponse
{
    QList<CleanupSuggestion> suggestions;
    bool applyEnabled = false;
};
BOOST_DESCRIBE_STRUCT(CleanupResponse, (), (suggestions, applyEnabled))

} // namespace zuvex::V2
