#pragma once

#include "ZuvexCore/Support/Json.h"

#include <QString>

#include <optional>

namespace zuvex {

//! One commit in full, with its message body and diff.
struct CommitDetail
{
    QString hash;
    std::optional<QString> subject;
    std::optional<QString> author;
    std::optional<double> when;
    std::optional<QString> body; //!< the message after its subject line
    std::optional<QString> diff;

    bool operator==(const CommitDetail&) const = default;
};
BOOST_DESCRIBE_STRUCT(CommitDetail, (), (hash, subject, author, when, body, diff))

} // namespace zuvex
