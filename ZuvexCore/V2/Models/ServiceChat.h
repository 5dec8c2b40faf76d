#pragma once

#include "ZuvexCore/Support/Json.h"

#include <QString>

namespace zuvex::V2 {

//! One service chat of a project; it has no identifier of its own.
struct ServiceChat
{
    QString title;
    QString lastActiveAt;

    bool operator==(const ServiceChat&) const = default;
};
BOOST_DESCRIBE_STRUCT(ServiceChat, (), (title, lastActiveAt))

} // namespace zuvex::V2
