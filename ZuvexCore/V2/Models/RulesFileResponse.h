#pragma once

#include "ZuvexCore/V2/Models/V2Record.h"

#include <QString>

namespace zuvex::V2 {

//! A project's whole rules file as text.
struct RulesFileResponse
{
    QString path;
    QString text;
};
BOOST_DESCRIBE_STRUCT(RulesFileResponse, (), (path, text))

} // namespace zuvex::V2
