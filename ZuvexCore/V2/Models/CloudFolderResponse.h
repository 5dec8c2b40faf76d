#pragma once

#include "ZuvexCore/V2/Models/CloudEntry.h"

#include <QList>
#include <QString>

#include <optional>

namespace zuvex::V2 {

//! The direct content of one folder of the cloud storage, with the storage's name and space.
struct CloudFolderResponse
{
    QString host;
    QString path; // the root is "/"
    QList<CloudEntry> entries;
    std::optional<qint64> usedBytes;
    std::optional<qint64> totalBytes;
};
BOOST_DESCRIBE_STRUCT(CloudFolderResponse, (), (host, path, entries, usedBytes, totalBytes))

} // namespace zuvex::V2
