/*
 * Turns a request into an outbox item and back, field by field, so that a queued write can be
 * repeated; the id, label and creation time stay with the item.
 */
#include "ZuvexCore/V2/Client/OutboxItem.h"

#include <QHash>
#include <QUuid>

namespace zuvex {

std::optional<OutboxItem> OutboxItem::of(const V2Request& request, QString label, QDateTime createdAt)
{
    if (!isSafeV2Path(request.path))
        return std::nullopt;
    OutboxItem item;
    item.id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    item.method = request.method;
    item.path = request.path;
    item.body = request.body;
    item.label = std::move(label);
    item.createdAt = std::move(createdAt);
    item.query = request.query;
    item.contentType = request.contentType;
    return item;
}

V2Request OutboxItem::request() const
{
    return V2Request{method, path, query, body, contentType};
}

// Must agree with operator==: a field added to the struct may be hashed here, but nothing may be
// hashed that equality ignores. has_value goes in beside value_or because an absent body and an
// empty one are unequal.
size_t qHash(const OutboxItem& item, size_t seed) noexcept
{
    size_t h = qHashMulti(seed, item.id, item.method, item.path, item.body.has_value(), item.body.value_or(QByteArray()),
                          item.label, item.createdAt.toMSecsSinceEpoch(), item.query.size());
    for (const QueryItem& q : item.query)
        h = qHash(q, h);
    return qHashMulti(h, item.contentType.has_value(), item.contentType.value_or(QString()));
}

} // namespace zuvex
