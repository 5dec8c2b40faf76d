#pragma once

#include "ZuvexCore/V2/Models/AccessEntry.h"
#include "ZuvexCore/V2/Models/AccessFile.h"
#include "ZuvexCore/V2/Models/PaymentItem.h"

#include <QList>
#include <QString>

#include <optional>

namespace zuvex::V2 {

//! The access page: access files, access records and the payments tied to the projects.
struct AccessResponse
{
    std::optional<QString> projectId;
    QList<AccessFile> files;
    QList<AccessEntry> entries;
    QList<PaymentItem> payments;
};
BOOST_DESCRIBE_STRUCT(AccessResponse, (), (projectId, files, entries, payments))

} // namespace zuvex::V2
