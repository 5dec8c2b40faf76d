/*
 * Holds one row of a commit history list, in which only the hash is required, and maps its fields
 * to and from JSON.
 */
#pragma once

#include "ZuvexCore/Support/Json.h"

#include <QString>

#include <optional>

namespace zuvex {

//! One commit of a project's history list.
struct CommitSummary
{
    QString hash;
    std::optional<QString> short_;
    std::optional<QString> subject;
    std::optional<QString> author;
    std::optional<double> when; //!< ms since 1970
    std::optional<qint64> added;
    std::optional<qint64> removed;

    QString id() const { return hash; }

    bool operator==(const CommitSummary&) const = default;
};
BOOST_DESCRIBE_STRUCT(CommitSummary, (), (hash, short_, subject, author, when, added, removed))

template<>
struct JsonFields<CommitSummary>
{
    // short is a C++ keyword, so the member short_ is tied to the JSON key "short" here.
    static constexpr JsonKey keys[] = {{"short_", "short"}};
};

} // namespace zuvex
