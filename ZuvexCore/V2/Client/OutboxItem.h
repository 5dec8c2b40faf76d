#pragma once

#include "ZuvexCore/V2/Client/V2Request.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace zuvex {

//! One write kept in the offline outbox, with everything needed to send it again exactly as it
//! was made: method, path, query, body and content type.
struct OutboxItem
{
    QString id;     //!< a random UUID, upper-case and hyphenated
    QString method;
    QString path;   //!< as the request carried it, already percent-encoded
    std::optional<QByteArray> body;
    QString label;  //!< the action's name for the user
    QDateTime createdAt;
    QList<QueryItem> query;
    std::optional<QString> contentType;

    bool operator==(const OutboxItem&) const = default;

    //! An item for `request`, with a new id. Nothing when the request cannot be kept as it is: its
    //! path is not a plain /api/v2/ path (see isSafeV2Path), so it could not be sent back unchanged.
    static std::optional<OutboxItem> of(const V2Request& request, QString label, QDateTime createdAt);

    //! The request this item sends.
    V2Request request() const;
};

size_t qHash(const OutboxItem& item, size_t seed = 0) noexcept;

} // namespace zuvex
