#pragma once

#include "ZuvexCore/V2/Models/DispatchOption.h"

#include <QList>
#include <QString>

namespace zuvex::V2 {

//! A question the owner must settle because an item's project is unclear.
struct DispatchClarify
{
    QString question;
    QList<DispatchOption> options;
};
BOOST_DESCRIBE_STRUCT(DispatchClarify, (), (question, options))

} // namespace zuvex::V2
