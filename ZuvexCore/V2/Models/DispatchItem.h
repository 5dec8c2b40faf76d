/*
 * Holds one proposal from a DispatchResult's item list and describes its fields to Boost.Describe
 * for the JSON codec.
 */
#pragma once

#include "ZuvexCore/V2/Models/DispatchClarify.h"
#include "ZuvexCore/V2/Models/DispatchKind.h"

#include <QString>

#include <optional>

namespace zuvex::V2 {

//! One proposed piece of work of a dispatch.
struct DispatchItem
{
    QString id;
    QString text;
    QString title;
    DispatchKind kind = DispatchKind::unknown;
    std::optional<QString> projectId = {};
    std::optional<QString> projectName = {};
    QString reason;
    double confidence = 0; // 0 to 1
    std::optional<DispatchClarify> clarify = {};
    bool corrected = false;
};
// A new field must be added here too, or code that walks the described members will not see it.
BOOST_DESCRIBE_STRUCT(DispatchItem, (),
                      (id, text, title, kind, projectId, projectName, reason, confidence, clarify, corrected))

} // namespace zuvex::V2
