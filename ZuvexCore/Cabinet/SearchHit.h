#pragma once

#include "ZuvexCore/Support/Json.h"

#include <QString>

#include <optional>

namespace zuvex {

//! One chat that matches a search over all chats.
struct SearchHit
{
    QString project;
    QString chat;
    std::optional<QString> title;
    std::optional<QString> snippet;

    QString id() const { return project + u'/' + chat; }

    bool operator==(const SearchHit&) const = default;
};
BOOST_DESCRIBE_STRUCT(SearchHit, (), (project, chat, title, snippet))

} // namespace zuvex
