#pragma once

#include "ZuvexCore/V2/Models/V2Record.h"

#include <QList>
#include <QString>

namespace zuvex::V2 {

//! A project's directions in order: the body of saving them and the answer of saving or renaming.
struct DirectionsBody
{
    QList<QString> directions;
};
BOOST_DESCRIBE_STRUCT(DirectionsBody, (), (directions))

} // namespace zuvex::V2
