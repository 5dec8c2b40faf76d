#pragma once

#include "ZuvexCore/Support/Json.h"

#include <QList>
#include <QString>

#include <optional>

namespace zuvex {

//! Whether the console holds a GitHub token, and whose it is.
struct GithubLink
{
    bool linked = false;
    std::optional<QString> login;
    std::optional<QList<QString>> scopes;

    bool operator==(const GithubLink&) const = default;
};
BOOST_DESCRIBE_STRUCT(GithubLink, (), (linked, login, scopes))

} // namespace zuvex
