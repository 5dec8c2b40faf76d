#pragma once

#include "ZuvexCore/V2/Models/CleanupKind.h"

#include <QList>
#include <QString>

namespace zuvex::V2 {

//! One clean-up the console proposes; applied one at a time by its `id`.
struct CleanupSuggestion
{
    QString id;
    CleanupKind kind = CleanupKind::unknown;
    QString title;
    QString subtitle;
    QString will; // what applying will do, in words for the owner
    QString buttonTitle;
    qint64 count = 0; // the console's figure; not checked against `details`
    QList<QString> details;
    bool accepted = false; // true once applied
};
BOOST_DESCRIBE_STRUCT(CleanupSuggestion, (), (id, kind, title, subtitle, will, buttonTitle, count, details, accepted))

} // namespace zuvex::V2
