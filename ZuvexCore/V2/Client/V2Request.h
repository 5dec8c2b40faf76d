#pragma once

#include "ZuvexCore/Relay/RelayEndpoint.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace zuvex {

//! One HTTP request of the console's V2 API, as a plain value.
struct V2Request
{
    //! The one content type with an effect: the body goes out as a raw-bytes upload.
    static inline const QString binary = QStringLiteral("application/octet-stream");

    QString method;   //!< "GET", "POST", "PUT", "PATCH", "DELETE"
    QString path;     //!< begins "/api/v2/", segments already percent-encoded; sent as it is
    QList<QueryItem> query;
    std::optional<QByteArray> body;
    std::optional<QString> contentType; //!< never sent as a header; only `binary` changes anything

    bool operator==(const V2Request&) const = default;

    //! True when this is a raw-bytes upload: the content type is exactly `binary` and there is a body.
    bool isUpload() const { return body && contentType && *contentType == binary; }
};

size_t qHash(const QueryItem& item, size_t seed = 0) noexcept;
size_t qHash(const V2Request& request, size_t seed = 0) noexcept;

//! Whether a path that came from outside (a push payload, a server address) may be sent: a relative
//! path that begins "/api/v2/" and has no "." or ".." segment, written plainly or percent-encoded.
bool isSafeV2Path(const QString& path);

} // namespace zuvex
