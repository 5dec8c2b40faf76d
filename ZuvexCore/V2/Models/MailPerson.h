#pragma once

#include "ZuvexCore/Support/Json.h"

#include <QString>

#include <optional>

namespace zuvex::V2 {

//! The sender of a message.
struct MailPerson
{
    QString name;
    QString initial;
    std::optional<QString> address = {};
    std::optional<QString> avatarUrl = {};

    bool operator==(const MailPerson&) const = default;
};
BOOST_DESCRIBE_STRUCT(MailPerson, (), (name, initial, address, avatarUrl))

} // namespace zuvex::V2
