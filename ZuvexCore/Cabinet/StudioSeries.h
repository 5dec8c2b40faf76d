#pragma once

#include "ZuvexCore/Support/Json.h"

#include <QList>
#include <QString>

namespace zuvex {

//! One run of an image model with its variants.
struct StudioSeries
{
    QString name;
    QString prompt;
    QList<QString> shots; //!< image paths for the studio's file call; the first is the cover
    qint64 count = 0;
    double updatedAt = 0;
    QString url;

    QString id() const { return name; }
    bool operator==(const StudioSeries&) const = default;
};
BOOST_DESCRIBE_STRUCT(StudioSeries, (), (name, prompt, shots, count, updatedAt, url))

} // namespace zuvex
