#pragma once

#include "ZuvexCore/V2/Models/V2Record.h"

#include <QString>

#include <optional>

namespace zuvex::V2 {

//! The owner's answer to a decision: a chosen option, own words, or both.
struct DecisionAnswerRequest
{
    std::optional<QString> option = {};
    std::optional<QString> text = {};
};
BOOST_DESCRIBE_STRUCT(DecisionAnswerRequest, (), (option, text))

} // namespace zuvex::V2
