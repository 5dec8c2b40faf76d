#pragma once

#include "ZuvexCore/Support/Json.h"

#include <QString>

#include <optional>

namespace zuvex {

//! Someone the assistant knows: how to recognise them and who they are to the owner.
struct KnownPerson
{
    QString name;
    std::optional<QString> username;
    std::optional<QString> relation;

    //! Name and handle joined with no separator; two different people may share it.
    QString id() const { return name + username.value_or(QString()); }

    bool operator==(const KnownPerson&) const = default;
};
BOOST_DESCRIBE_STRUCT(KnownPerson, (), (name, username, relation))

} // namespace zuvex
