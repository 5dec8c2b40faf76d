#pragma once

#include "ZuvexCore/V2/Models/V2Record.h"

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
};
BOOST_DESCRIBE_STRUCT(MailPerson, (), (name, initial, address, avatarUrl))

} // namespace zuvex::V2
