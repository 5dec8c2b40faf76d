#pragma once

#include "ZuvexCore/V2/Models/DispatchKind.h"

#include <QString>

#include <optional>

namespace zuvex::V2 {

//! The owner's correction of one item of a dispatch. An absent project goes out as null: the
//! console reads that as "no existing project".
struct DispatchCorrection
{
    std::optional<QString> projectId = {};
    std::optional<QString> newProjectName = {};
    std::optional<DispatchKind> kind = {}; // absent leaves the kind unchanged
};
BOOST_DESCRIBE_STRUCT(DispatchCorrection, (), (projectId, newProjectName, kind))

} // namespace zuvex::V2

namespace zuvex {

template<>
struct JsonFields<V2::DispatchCorrection>
{
    static constexpr std::string_view writeNull[] = {"projectId"};
};

} // namespace zuvex
