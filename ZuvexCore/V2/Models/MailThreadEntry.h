#pragma once

#include "ZuvexCore/Support/Json.h"

#include <QString>

namespace zuvex::V2 {

//! One other message of the conversation a message belongs to; all texts are for display.
struct MailThreadEntry
{
    QString from;
    QString date;
    QString snippet;

    bool operator==(const MailThreadEntry&) const = default;
};
BOOST_DESCRIBE_STRUCT(MailThreadEntry, (), (from, date, snippet))

} // namespace zuvex::V2
