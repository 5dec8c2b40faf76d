#pragma once

#include "ZuvexCore/Support/Json.h"

#include <QString>

#include <optional>

namespace zuvex {

//! One project file prepared for reading.
struct FileView
{
    QString rel;
    std::optional<QString> file;
    std::optional<qint64> size;
    std::optional<double> updatedAt;
    std::optional<bool> truncated; //!< text holds only the beginning of the file
    std::optional<bool> binary;    //!< not text: nothing is shown, whatever text holds
    std::optional<QString> text;

    bool operator==(const FileView&) const = default;
};
BOOST_DESCRIBE_STRUCT(FileView, (), (rel, file, size, updatedAt, truncated, binary, text))

} // namespace zuvex
