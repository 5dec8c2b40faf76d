#pragma once

#include "ZuvexCore/V2/Models/V2Record.h"

#include <QString>

namespace zuvex::V2 {

//! The tokens spent on one file, in thousands.
struct BreakdownFile
{
    QString path;
    double tokensK = 0;
    qint64 reads = 0;
    qint64 edits = 0;
};
BOOST_DESCRIBE_STRUCT(BreakdownFile, (), (path, tokensK, reads, edits))

} // namespace zuvex::V2
