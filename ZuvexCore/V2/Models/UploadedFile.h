#pragma once

#include "ZuvexCore/V2/Models/V2Record.h"

#include <QString>

namespace zuvex::V2 {

//! Where the console stored an uploaded dispatch file.
struct UploadedFile
{
    QString file; // the stored path
    QString name;
    qint64 size = 0; // bytes
};
BOOST_DESCRIBE_STRUCT(UploadedFile, (), (file, name, size))

} // namespace zuvex::V2
