#pragma once

#include "ZuvexCore/Support/Json.h"

#include <QString>

namespace zuvex {

//! One file or folder of the exchange folder shared with the agents.
struct InboxEntry
{
    QString name;
    QString path; //!< where the entry lies in the exchange folder; what the calls take
    bool isDir = false;
    qint64 size = 0;
    double updatedAt = 0; //!< ms since 1970; 0 or less: no time given

    QString id() const { return path; }
    bool operator==(const InboxEntry&) const = default;
};

// Reads "rel" before "path" and "dir" before "isDir"; writes only "rel" and "dir".
template<>
struct JsonCodec<InboxEntry>
{
    static InboxEntry decode(const QJsonValue& value, JsonOptions = {});
    static QJsonValue encode(const InboxEntry& entry);
};

} // namespace zuvex
