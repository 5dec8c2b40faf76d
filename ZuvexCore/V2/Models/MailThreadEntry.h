#pragma once

#include "ZuvexCore/V2/Models/V2Record.h"

#include <QString>

namespace zuvex::V2 {

//! One other message of the conversation a message belongs to; all texts are for display.
struct MailThreadEntry
{
    QString from;
    QString date;
    QString snippet;
};
BOOST_DESCRIBE_STRUCT(MailThreadEntry, (), (from, date, snippet))

} // namespace zuvex::V2
