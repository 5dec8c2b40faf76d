#pragma once

#include "ZuvexCore/V2/Models/CloudEntry.h"

#include <QList>
#include <QString>

namespace zuvex::V2 {

//! The entries found below a folder, with the search text as the server applied it.
struct CloudSearchResponse
{
    QString query;
    QString path;
    QList<CloudEntry> entries;
};
BOOST_DESCRIBE_STRUCT(CloudSearchResponse, (), (query, path, entries))

} // namespace zuvex::V2
