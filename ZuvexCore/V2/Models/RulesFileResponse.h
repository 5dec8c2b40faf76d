#pragma once

#include "ZuvexCore/Support/Json.h"

#include <QString>

namespace zuvex::V2 {

//! A project's whole rules file as text.
struct RulesFileResponse
{
    QString path;
    QString text;

    bool operator==(const RulesFileResponse&) const = default;
};
BOOST_DESCRIBE_STRUCT(RulesFileResponse, (), (path, text))

} // namespace zuvex::V2
