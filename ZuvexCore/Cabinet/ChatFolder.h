#pragma once

#include "ZuvexCore/Support/Json.h"

#include <QString>

#include <optional>

namespace zuvex {

//! A chat folder of a project.
struct ChatFolder
{
    QString id;
    QString name;
    std::optional<bool> builtin; //!< provided by the console rather than made by the owner

    bool operator==(const ChatFolder&) const = default;
};
BOOST_DESCRIBE_STRUCT(ChatFolder, (), (id, name, builtin))

} // namespace zuvex
